# AGECUT.COM inside the host build (cmake/nested_build.cmake), with
# cmake/dos.cmake into ${CMAKE_BINARY_DIR}/dos, and its DOSBox suite with
# CTest. This machine can build and test it where DOSBox is installed and
# g++ compiles 16-bit code (g++-multilib).
include(${CMAKE_SOURCE_DIR}/cmake/nested_build.cmake)
find_program(AGECUT_DOSBOX dosbox)
set(agecut_probe ${CMAKE_BINARY_DIR}/CMakeFiles/dos_probe.cpp)
file(WRITE ${agecut_probe} "#include <cstdint>\n#include <cstring>\nstd::size_t Probe(const char* s) { return std::strlen(s); }\n")
execute_process(COMMAND g++ -m16 -march=i386 -ffreestanding -c ${agecut_probe} -o ${agecut_probe}.o
  RESULT_VARIABLE agecut_m16 OUTPUT_QUIET ERROR_QUIET)

set(agecut_why_not "")
if(NOT AGECUT_DOSBOX)
  string(APPEND agecut_why_not " dosbox is not installed;")
endif()
if(NOT agecut_m16 EQUAL 0)
  string(APPEND agecut_why_not " g++ -m16 does not compile (g++-multilib missing?);")
endif()
agecut_nested_build(OPTION AGECUT_DOS DOC "Build AGECUT.COM in a nested build and run its DOSBox suite"
  DIR dos TOOLCHAIN cmake/dos.cmake TARGET agecut_dos
  WHAT "AGECUT.COM and its DOSBox suite are" TESTS "the DOSBox tests" WHY_NOT "${agecut_why_not}"
  BYPRODUCTS AGECUT.COM KEYS.COM SCREEN.COM CMAKE_ARGS -DAGECUT_WERROR=${AGECUT_WERROR})

if(AGECUT_TESTS)
  add_subdirectory(tests/dos)
endif()
