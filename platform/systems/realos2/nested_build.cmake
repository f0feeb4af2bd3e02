# AGECUT.EXE inside the host build: a nested build of this same source with
# cmake/os2.cmake into ${CMAKE_BINARY_DIR}/os2 (AGECUT.EXE, the converter
# and the runner os2run), and its suite with CTest. On by default where g++
# builds 32-bit programs (g++-multilib); off for the sanitizer and fuzzing
# builds, whose flags the OS/2 build does not take anyway.
set(agecut_probe ${CMAKE_BINARY_DIR}/CMakeFiles/os2_probe.cpp)
file(WRITE ${agecut_probe} "#include <cstdio>\nint main() { std::puts(\"\"); }\n")
execute_process(COMMAND g++ -m32 ${agecut_probe} -o ${agecut_probe}.out
  RESULT_VARIABLE agecut_m32 OUTPUT_QUIET ERROR_QUIET)

set(AGECUT_OS2_WHY_NOT "")
if(NOT agecut_m32 EQUAL 0)
  string(APPEND AGECUT_OS2_WHY_NOT " g++ -m32 does not build a 32-bit program (g++-multilib missing?);")
endif()
if(AGECUT_SANITIZE OR AGECUT_FUZZ)
  string(APPEND AGECUT_OS2_WHY_NOT " a sanitizer or fuzzing build;")
endif()
if(AGECUT_OS2_WHY_NOT STREQUAL "")
  set(agecut_os2_default ON)
else()
  set(agecut_os2_default OFF)
endif()
option(AGECUT_OS2 "Build AGECUT.EXE in a nested build and run its suite under os2run" ${agecut_os2_default})

if(AGECUT_OS2)
  include(ExternalProject)
  set(AGECUT_OS2_DIR ${CMAKE_BINARY_DIR}/os2)
  ExternalProject_Add(agecut_os2
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${AGECUT_OS2_DIR}
    PREFIX ${CMAKE_BINARY_DIR}/os2-prefix
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/os2.cmake -DAGECUT_WERROR=${AGECUT_WERROR}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${AGECUT_OS2_DIR}/AGECUT.EXE ${AGECUT_OS2_DIR}/os2run
    INSTALL_COMMAND "")
else()
  message(STATUS "AGECUT.EXE and its suite are off (AGECUT_OS2=OFF):${AGECUT_OS2_WHY_NOT} the OS/2 tests will be skipped")
endif()

if(AGECUT_TESTS)
  add_subdirectory(tests/os2)
endif()
