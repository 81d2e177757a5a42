# korvo_test(<name> LIBS <libs...>)
# One GoogleTest program from every *.cpp of the calling folder; each test case is its own CTest
# test, run offscreen, in the C numeric locale, with its own settings and data folders.
include(GoogleTest)
find_package(GTest REQUIRED)

function(korvo_test name)
  cmake_parse_arguments(KT "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT KT_SOURCES)
    file(GLOB KT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${KT_SOURCES})
  target_link_libraries(${name} PRIVATE korvo_testsupport ${KT_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KORVO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    KORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KORVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Every test program gets its own home: settings, data, cache and runtime folders of its own, so
  # no test reads or writes the user's real ones. The environment goes through `env` as the
  # tests' launcher: a list given as the ENVIRONMENT property of discovered tests keeps only its
  # first entry.
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home}/config ${home}/data ${home}/cache ${home}/runtime)
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR env
    QT_QPA_PLATFORM=offscreen LC_NUMERIC=C KORVO_NO_AUTO_UPDATE_CHECK=1
    XDG_CONFIG_HOME=${home}/config XDG_DATA_HOME=${home}/data XDG_CACHE_HOME=${home}/cache
    XDG_RUNTIME_DIR=${home}/runtime HOME=${home}
    LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp
    ASAN_OPTIONS=detect_odr_violation=0 UBSAN_OPTIONS=print_stacktrace=1)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120)
endfunction()
