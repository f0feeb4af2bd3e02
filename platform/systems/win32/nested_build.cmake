# agecut.exe inside the host build (cmake/nested_build.cmake), with
# cmake/win32.cmake into ${CMAKE_BINARY_DIR}/win (agecut.exe, the wine
# suite's helper programs and, with the tests, the contract suite's Windows
# program), and its suites under wine with CTest. This
# machine can build it where mingw-w64's g++ is installed
# (g++-mingw-w64-x86-64-posix); the suite also needs wine (wine, wine64),
# and is skipped with that reason where it is missing.
include(${CMAKE_SOURCE_DIR}/cmake/nested_build.cmake)
find_program(AGECUT_MINGW_CXX x86_64-w64-mingw32-g++-posix)

set(agecut_why_not "")
if(NOT AGECUT_MINGW_CXX OR NOT EXISTS "${AGECUT_MINGW_CXX}")
  string(APPEND agecut_why_not " x86_64-w64-mingw32-g++-posix is not installed (g++-mingw-w64-x86-64-posix);")
endif()
agecut_nested_build(OPTION AGECUT_WIN32 DOC "Build agecut.exe in a nested build and run its suite under wine"
  DIR win TOOLCHAIN cmake/win32.cmake TARGET agecut_win32
  WHAT "agecut.exe and its wine suite are" TESTS "the wine tests" WHY_NOT "${agecut_why_not}"
  BYPRODUCTS agecut.exe hold.exe screen.exe contract_tests_win32.exe
  CMAKE_ARGS -DAGECUT_WERROR=${AGECUT_WERROR} -DAGECUT_WIN32_CONTRACT=${AGECUT_TESTS})

if(AGECUT_TESTS)
  add_subdirectory(tests/win32)
endif()
