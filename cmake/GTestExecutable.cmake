# varnick_gtest(NAME PREFIX prefix SOURCES ... [LIBRARIES ...] [UI]
#               [PRETTY_VALUES] [ENVIRONMENT VAR=value] [RESOURCE_LOCK name]
#               [WHOLE])
#
# One GoogleTest executable, linked with the test-support library, whose tests
# CTest runs under the name PREFIX + the GoogleTest name (the folder's name
# and a dot, by custom). UI: the program runs the class library, so its
# main is tests/support/ui_test_main.cpp, whose application object outlives
# every test. PRETTY_VALUES: names of
# parameterized tests show the value rather than its index. ENVIRONMENT: one
# variable set for every test (gtest_discover_tests splits a list, so only
# one). RESOURCE_LOCK: no two tests that hold the same lock run at once.
# WHOLE: the program is one CTest test named by PREFIX, for programs whose
# every start is slow (windows under Wine); its output lists every case.
# Leaks that LeakSanitizer finds inside the system's libraries are listed in
# tests/lsan.supp; our own never are. In the Windows build the
# executable runs under Wine (CMAKE_CROSSCOMPILING_EMULATOR), for discovery
# as for the tests.
function(varnick_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "UI;PRETTY_VALUES;WHOLE" "PREFIX;ENVIRONMENT;RESOURCE_LOCK" "SOURCES;LIBRARIES")
  if(arg_UI)
    list(APPEND arg_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/ui_test_main.cpp)
  endif()
  if(NOT arg_PREFIX OR NOT arg_SOURCES)
    message(FATAL_ERROR "varnick_gtest(${name}): PREFIX and SOURCES are needed")
  endif()
  add_executable(${name} ${arg_SOURCES})
  if(arg_UI)
    set(gtest GTest::gtest)
  else()
    set(gtest GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} varnick_test_support ${gtest})

  set(options TEST_PREFIX ${arg_PREFIX} DISCOVERY_TIMEOUT 60)
  if(NOT arg_PRETTY_VALUES)
    list(APPEND options NO_PRETTY_VALUES)
  endif()
  set(properties ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  if(WIN32)
    # Under Wine, beside the wineserver that tests/CMakeLists.txt keeps up
    # for the whole run.
    list(APPEND properties FIXTURES_REQUIRED wine)
  endif()
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  if(arg_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${arg_RESOURCE_LOCK})
  endif()
  if(arg_WHOLE)
    add_test(NAME ${arg_PREFIX} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
    set_tests_properties(${arg_PREFIX} PROPERTIES TIMEOUT 300 ${properties})
    return()
  endif()
  gtest_discover_tests(${name} ${options} PROPERTIES ${properties})
endfunction()
