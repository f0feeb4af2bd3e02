# What the real text-mode systems (realdos, realos2) take from
# platform/shared/ into their libraries, built with their own toolchains.
# runtime.cpp is apart: real DOS links it into its test helpers too.
set(AGECUT_TEXT_MODE_SHARED
  ${CMAKE_SOURCE_DIR}/platform/shared/standard_output.cpp
  ${CMAKE_SOURCE_DIR}/platform/shared/extended_key.cpp
  ${CMAKE_SOURCE_DIR}/platform/shared/drive_directory.cpp
  ${CMAKE_SOURCE_DIR}/platform/shared/run_end.cpp
  ${CMAKE_SOURCE_DIR}/platform/shared/break_gate.cpp)
set(AGECUT_TEXT_MODE_RUNTIME ${CMAKE_SOURCE_DIR}/platform/shared/runtime.cpp)
