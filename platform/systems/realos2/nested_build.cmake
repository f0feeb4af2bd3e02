# AGECUT.EXE inside the host build (cmake/nested_build.cmake), with
# cmake/os2.cmake into ${CMAKE_BINARY_DIR}/os2 (AGECUT.EXE, the converter
# and the runner os2run), and its suite with CTest. This machine can build
# and test it where g++ builds 32-bit programs (g++-multilib).
include(${CMAKE_SOURCE_DIR}/cmake/nested_build.cmake)
set(agecut_probe ${CMAKE_BINARY_DIR}/CMakeFiles/os2_probe.cpp)
file(WRITE ${agecut_probe} "#include <cstdio>\nint main() { std::puts(\"\"); }\n")
execute_process(COMMAND g++ -m32 ${agecut_probe} -o ${agecut_probe}.out
  RESULT_VARIABLE agecut_m32 OUTPUT_QUIET ERROR_QUIET)

set(agecut_why_not "")
if(NOT agecut_m32 EQUAL 0)
  string(APPEND agecut_why_not " g++ -m32 does not build a 32-bit program (g++-multilib missing?);")
endif()
agecut_nested_build(OPTION AGECUT_OS2 DOC "Build AGECUT.EXE in a nested build and run its suite under os2run"
  DIR os2 TOOLCHAIN cmake/os2.cmake TARGET agecut_os2
  WHAT "AGECUT.EXE and its suite are" TESTS "the OS/2 tests" WHY_NOT "${agecut_why_not}"
  BYPRODUCTS AGECUT.EXE os2run CMAKE_ARGS -DAGECUT_WERROR=${AGECUT_WERROR})

if(AGECUT_TESTS)
  add_subdirectory(tests/os2)
endif()
