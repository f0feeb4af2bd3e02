# Toolchain for agecut.exe, the Windows console program: mingw-w64's GCC
# (Debian's g++-mingw-w64-x86-64-posix) for 64-bit Windows, linked
# statically with no C++ library at all: the program is linked by the C
# driver, so a use of libstdc++ fails to link rather than growing the
# program. Only the C runtime (msvcrt.dll) and Windows' own libraries are
# imported.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/win32.cmake
#   cmake --build build-win        # gives build-win/agecut.exe
#
# A configure with this file builds the Windows deliverable, the wine
# suite's helpers and, with -DAGECUT_WIN32_CONTRACT=ON (the host build's
# nested build sets it), the contract suite's Windows program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(AGECUT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${AGECUT_MINGW_PREFIX}-g++-posix)
set(CMAKE_C_COMPILER ${AGECUT_MINGW_PREFIX}-gcc-posix)  # for googletest, which asks for C too
set(CMAKE_FIND_ROOT_PATH /usr/${AGECUT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti -fno-threadsafe-statics -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s -Wl,--gc-sections")
set(CMAKE_CXX_LINK_EXECUTABLE
  "${AGECUT_MINGW_PREFIX}-gcc-posix <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

# Read by the top-level CMakeLists.txt: build agecut.exe and its test programs only.
set(AGECUT_WIN32_TOOLCHAIN ON)
