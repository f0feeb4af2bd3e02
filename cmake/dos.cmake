# Toolchain for AGECUT.COM: the host's GCC compiling freestanding C++ into
# real-mode code for a 386 or later (-m16), linked without any library into
# a tiny-model .COM program by platform/systems/realdos/com.ld.
#
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake
#   cmake --build build-dos        # gives build-dos/AGECUT.COM
#
# A configure with this file builds the DOS deliverable and nothing else.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# The libraries hold link-time objects: archived with GCC's wrappers, which
# load its plugin.
set(CMAKE_AR gcc-ar)
set(CMAKE_RANLIB gcc-ranlib)
# The compiler checks cannot link a program without start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Real-mode code (GCC's .code16gcc), no run-time support of any kind. The
# stack stays aligned to 4; the first three arguments of every call go in
# registers (regparm=3: fewer instructions per call, and nothing is linked
# that expects another convention, the assembly routines taking no
# arguments); no loop is turned into a library call; every function and
# datum in a section of its own, so that the linker keeps only what is used;
# and the whole program optimised at its link (-flto), across the files of
# the core, the persona and the system, which the emulated processor of
# DOSBox repays: a quarter less time a file than without. min-pagesize=0: offsets below 4 KiB (the program segment
# prefix) are real addresses here, not null pointers.
set(AGECUT_DOS_FLAGS
  "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pie -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector -fcf-protection=none -mpreferred-stack-boundary=2 -mregparm=3 -fno-tree-loop-distribute-patterns -ffunction-sections -fdata-sections --param=min-pagesize=0 -flto")
set(CMAKE_CXX_FLAGS_INIT "${AGECUT_DOS_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--gc-sections -flto -O2")

# One image whatever the build type (every build type's own optimisation
# would come after this one and undo it): optimised for speed. The program
# is far below its size limit, and an emulated processor counts every
# instruction: -O2 takes about a fifth less time per file than -Os in
# DOSBox, for under 2 KiB more code.
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config} "-O2 -g" CACHE STRING "" FORCE)
  set(CMAKE_ASM_FLAGS_${config} "" CACHE STRING "" FORCE)
endforeach()

# Read by the top-level CMakeLists.txt: build only AGECUT.COM.
set(AGECUT_DOS_TOOLCHAIN ON)
