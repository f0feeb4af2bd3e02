# The contract suite as a Windows program, in agecut.exe's build
# (cmake/win32.cmake): contract_test.cpp with the Windows hook and every
# file of the Windows system but its process entry, linked with googletest
# built from its sources by the same toolchain. tests/win32/ runs it under
# wine as contract.win32.*; where googletest's sources are missing it is not
# built, and those tests are skipped with that reason.
set(AGECUT_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH
  "googletest's sources (Debian: googletest), built for the contract suite's Windows program")
if(NOT EXISTS ${AGECUT_GTEST_SOURCE}/CMakeLists.txt)
  message(STATUS "contract_tests_win32.exe off: no googletest sources in ${AGECUT_GTEST_SOURCE}")
  return()
endif()
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# The contract program is built without link-time optimisation (googletest's
# code, optimised again at the link, warns where -w no longer reaches);
# agecut.exe, made above, keeps it. The policy keeps googletest's old policy
# level from warning about the setting.
set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_${config} OFF)
endforeach()
add_subdirectory(${AGECUT_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# googletest is not this project's code: its warnings are not ours to fail on.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
# The toolchain links with the C driver; googletest needs the C++ library.
set_property(TARGET gtest APPEND PROPERTY INTERFACE_LINK_LIBRARIES stdc++ pthread)

add_executable(contract_tests_win32
  ${CMAKE_SOURCE_DIR}/tests/contract/contract_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/contract/win32_hook.cpp
  ${AGECUT_WIN32_LAYER})
target_include_directories(contract_tests_win32 PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(contract_tests_win32 PRIVATE agecut_persona_windows agecut_platform_common gtest_main ntdll)
set_target_properties(contract_tests_win32 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
