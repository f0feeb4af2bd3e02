# What the toolchains of the real systems (dos.cmake, os2.cmake) share: the
# host's GCC building freestanding C++ for a 386 or later, linked without
# any library. The including file sets AGECUT_FREESTANDING_OPTIMISATION
# (-O2, -Os) first, then adds the machine model and its own flags to
# AGECUT_FREESTANDING_FLAGS.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
# The compiler checks cannot link a program without start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# No run-time support of any kind, no position-independent code. The stack
# stays aligned to 4; no loop is turned into a library call; every function
# and datum in a section of its own, so that the linker keeps only what is
# used.
set(AGECUT_FREESTANDING_FLAGS
  "-march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pie -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector -fcf-protection=none -mpreferred-stack-boundary=2 -fno-tree-loop-distribute-patterns -ffunction-sections -fdata-sections")

# One image whatever the build type (every build type's own optimisation
# would come after the toolchain's and undo it).
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config} "${AGECUT_FREESTANDING_OPTIMISATION} -g" CACHE STRING "" FORCE)
  set(CMAKE_ASM_FLAGS_${config} "" CACHE STRING "" FORCE)
endforeach()
