# varnick_gtest(NAME PREFIX prefix SOURCES ... [LIBRARIES ...] [OWN_MAIN]
#               [PRETTY_VALUES] [ENVIRONMENT VAR=value])
#
# One GoogleTest executable, linked with the test-support library, whose tests
# CTest runs under the name PREFIX + the GoogleTest name (the folder's name
# and a dot, by custom). OWN_MAIN: the sources hold main(), as where an
# application object must outlive every test. PRETTY_VALUES: names of
# parameterized tests show the value rather than its index. ENVIRONMENT: one
# variable set for every test (gtest_discover_tests splits a list, so only
# one). Leaks that LeakSanitizer finds inside the system's libraries are
# listed in tests/lsan.supp; our own never are. In the Windows build the
# executable runs under Wine (CMAKE_CROSSCOMPILING_EMULATOR), for discovery
# as for the tests.
function(varnick_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN;PRETTY_VALUES" "PREFIX;ENVIRONMENT" "SOURCES;LIBRARIES")
  if(NOT arg_PREFIX OR NOT arg_SOURCES)
    message(FATAL_ERROR "varnick_gtest(${name}): PREFIX and SOURCES are needed")
  endif()
  add_executable(${name} ${arg_SOURCES})
  if(arg_OWN_MAIN)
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
  gtest_discover_tests(${name} ${options} PROPERTIES ${properties})
endfunction()
