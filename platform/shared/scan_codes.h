// The PC keyboard's scan codes of the extended keys: what WaitKey gives
// after its 0 for a function or cursor key, as the BIOS gives them. A
// system whose keyboard speaks otherwise (a terminal's sequences) maps its
// keys onto these.
#pragma once

inline constexpr int kScanCtrlAt = 3;  // Ctrl-@, the key of character 0
inline constexpr int kScanF1 = 59;    // F1 to F10 are 59 to 68
inline constexpr int kScanF10 = 68;
inline constexpr int kScanF11 = 133;
inline constexpr int kScanF12 = 134;
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPageUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPageDown = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;
