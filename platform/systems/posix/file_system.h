// The file system of the swept directory, and the kinds the host tells
// apart by it.
#pragma once

// The type of the current directory's file system (statfs's f_type),
// asked once for the run; 0 where it cannot be told, which is no kind
// below.
unsigned long DirectoryFileSystem();

// The kinds, by the numbers statfs gives for them.
inline constexpr unsigned long kFsExt = 0xEF53;  // ext2, ext3, ext4
inline constexpr unsigned long kFsXfs = 0x58465342;
inline constexpr unsigned long kFsBtrfs = 0x9123683E;
inline constexpr unsigned long kFsTmpfs = 0x01021994;
inline constexpr unsigned long kFsRamfs = 0x858458F6;
inline constexpr unsigned long kFsF2fs = 0xF2F52010;
inline constexpr unsigned long kFsJfs = 0x3153464A;
inline constexpr unsigned long kFsReiserfs = 0x52654973;
inline constexpr unsigned long kFsFat = 0x4D44;  // vfat, msdos
inline constexpr unsigned long kFsExfat = 0x2011BAB0;
inline constexpr unsigned long kFsNtfs3 = 0x7366746E;
inline constexpr unsigned long kFsBcachefs = 0xCA451A4E;
inline constexpr unsigned long kFsZfs = 0x2FC12FC1;
inline constexpr unsigned long kFsOverlay = 0x794C7630;
inline constexpr unsigned long kFsNfs = 0x6969;
inline constexpr unsigned long kFsCifs = 0xFF534D42;
inline constexpr unsigned long kFsSmb2 = 0xFE534D42;
inline constexpr unsigned long kFsFuse = 0x65735546;
