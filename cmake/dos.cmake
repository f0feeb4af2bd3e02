# Toolchain for AGECUT.COM: the host's GCC compiling freestanding C++ into
# real-mode code for a 386 or later (-m16), linked without any library into
# a tiny-model .COM program by platform/systems/realdos/com.ld. What it
# shares with the OS/2 toolchain: cmake/freestanding_x86.cmake.
#
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake
#   cmake --build build-dos        # gives build-dos/AGECUT.COM
#
# A configure with this file builds the DOS deliverable and nothing else.

# Optimised for speed: the program is far below its size limit, and an
# emulated processor counts every instruction: -O2 takes about a fifth less
# time per file than -Os in DOSBox, for under 2 KiB more code.
set(AGECUT_FREESTANDING_OPTIMISATION -O2)
include(${CMAKE_CURRENT_LIST_DIR}/freestanding_x86.cmake)

# The libraries hold link-time objects: archived with GCC's wrappers, which
# load its plugin.
set(CMAKE_AR gcc-ar)
set(CMAKE_RANLIB gcc-ranlib)

# Real-mode code (GCC's .code16gcc). The first three arguments of every
# call go in registers (regparm=3: fewer instructions per call, and nothing
# is linked that expects another convention, the assembly routines taking
# no arguments); and the whole program optimised at its link (-flto),
# across the files of the core, the persona and the system, which the
# emulated processor of DOSBox repays: a quarter less time a file than
# without. min-pagesize=0: offsets below 4 KiB (the program segment prefix)
# are real addresses here, not null pointers.
set(CMAKE_CXX_FLAGS_INIT "-m16 ${AGECUT_FREESTANDING_FLAGS} -mregparm=3 --param=min-pagesize=0 -flto")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--gc-sections -flto -O2")

# Read by the top-level CMakeLists.txt: build only AGECUT.COM.
set(AGECUT_DOS_TOOLCHAIN ON)
