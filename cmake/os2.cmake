# Toolchain for AGECUT.EXE: the host's GCC compiling freestanding C++ into
# flat 32-bit code for a 386 or later (-m32), linked without any library at
# fixed addresses by platform/systems/realos2/lx.ld with its relocations
# kept (ld -q), then written as an OS/2 LX executable by the project's own
# converter (tools/lx). What it shares with the DOS toolchain:
# cmake/freestanding_x86.cmake.
#
#   cmake -S . -B build-os2 -DCMAKE_TOOLCHAIN_FILE=cmake/os2.cmake
#   cmake --build build-os2        # gives build-os2/AGECUT.EXE
#
# A configure with this file builds the OS/2 deliverable and nothing else.
set(AGECUT_FREESTANDING_OPTIMISATION -Os)
include(${CMAKE_CURRENT_LIST_DIR}/freestanding_x86.cmake)

# No position-independent code: the image sits at fixed addresses and the
# loader applies its fixups. The stack stays aligned to 4, as OS/2 hands it
# over.
set(CMAKE_CXX_FLAGS_INIT "-m32 ${AGECUT_FREESTANDING_FLAGS} -fno-pic")
set(CMAKE_ASM_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,-q -Wl,--unresolved-symbols=ignore-all")

# Read by the top-level CMakeLists.txt: build only AGECUT.EXE.
set(AGECUT_OS2_TOOLCHAIN ON)
