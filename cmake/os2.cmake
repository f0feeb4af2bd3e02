# Toolchain for AGECUT.EXE: the host's GCC compiling freestanding C++ into
# flat 32-bit code for a 386 or later (-m32), linked without any library at
# fixed addresses by platform/systems/realos2/lx.ld with its relocations
# kept (ld -q), then written as an OS/2 LX executable by the project's own
# converter (tools/lx).
#
#   cmake -S . -B build-os2 -DCMAKE_TOOLCHAIN_FILE=cmake/os2.cmake
#   cmake --build build-os2        # gives build-os2/AGECUT.EXE
#
# A configure with this file builds the OS/2 deliverable and nothing else.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# The compiler checks cannot link a program without start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# No run-time support of any kind, no position-independent code (the image
# sits at fixed addresses and the loader applies its fixups). The stack
# stays aligned to 4, as OS/2 hands it over; no loop is turned into a library
# call; every function and datum in a section of its own, so that the
# linker keeps only what is used.
set(AGECUT_OS2_FLAGS
  "-m32 -march=i386 -ffreestanding -fno-pic -fno-pie -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector -fcf-protection=none -mpreferred-stack-boundary=2 -fno-tree-loop-distribute-patterns -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "${AGECUT_OS2_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,-q -Wl,--unresolved-symbols=ignore-all")

foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config} "-Os -g" CACHE STRING "" FORCE)
  set(CMAKE_ASM_FLAGS_${config} "" CACHE STRING "" FORCE)
endforeach()

# Read by the top-level CMakeLists.txt: build only AGECUT.EXE.
set(AGECUT_OS2_TOOLCHAIN ON)
