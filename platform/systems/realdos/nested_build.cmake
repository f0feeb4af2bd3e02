# AGECUT.COM inside the host build: a nested build of this same source with
# cmake/dos.cmake into ${CMAKE_BINARY_DIR}/dos, and its DOSBox suite with
# CTest. On by default where DOSBox is installed and g++ compiles 16-bit
# code (g++-multilib); off for the sanitizer and fuzzing builds, whose
# flags the DOS build does not take anyway.
find_program(AGECUT_DOSBOX dosbox)
set(agecut_probe ${CMAKE_BINARY_DIR}/CMakeFiles/dos_probe.cpp)
file(WRITE ${agecut_probe} "#include <cstdint>\n#include <cstring>\nstd::size_t Probe(const char* s) { return std::strlen(s); }\n")
execute_process(COMMAND g++ -m16 -march=i386 -ffreestanding -c ${agecut_probe} -o ${agecut_probe}.o
  RESULT_VARIABLE agecut_m16 OUTPUT_QUIET ERROR_QUIET)

set(AGECUT_DOS_WHY_NOT "")
if(NOT AGECUT_DOSBOX)
  string(APPEND AGECUT_DOS_WHY_NOT " dosbox is not installed;")
endif()
if(NOT agecut_m16 EQUAL 0)
  string(APPEND AGECUT_DOS_WHY_NOT " g++ -m16 does not compile (g++-multilib missing?);")
endif()
if(AGECUT_SANITIZE OR AGECUT_FUZZ)
  string(APPEND AGECUT_DOS_WHY_NOT " a sanitizer or fuzzing build;")
endif()
if(AGECUT_DOS_WHY_NOT STREQUAL "")
  set(agecut_dos_default ON)
else()
  set(agecut_dos_default OFF)
endif()
option(AGECUT_DOS "Build AGECUT.COM in a nested build and run its DOSBox suite" ${agecut_dos_default})

if(AGECUT_DOS)
  include(ExternalProject)
  set(AGECUT_DOS_DIR ${CMAKE_BINARY_DIR}/dos)
  ExternalProject_Add(agecut_dos
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${AGECUT_DOS_DIR}
    PREFIX ${CMAKE_BINARY_DIR}/dos-prefix
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/dos.cmake
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${AGECUT_DOS_DIR}/AGECUT.COM ${AGECUT_DOS_DIR}/KEYS.COM ${AGECUT_DOS_DIR}/SCREEN.COM
    INSTALL_COMMAND "")
else()
  message(STATUS "AGECUT.COM and its DOSBox suite are off (AGECUT_DOS=OFF):${AGECUT_DOS_WHY_NOT} the DOSBox tests will be skipped")
endif()

if(AGECUT_TESTS)
  add_subdirectory(tests/dos)
endif()
