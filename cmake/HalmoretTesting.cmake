# halmoret_add_test(NAME SOURCES src... LIBS lib...)
# One test file set becomes one executable and one CTest test. Widget tests run
# on Qt's offscreen platform so they need no display.
function(halmoret_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HALMORET_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/${name}-registry.json"
    TIMEOUT 300)
endfunction()
