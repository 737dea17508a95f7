# halmoret_add_test(NAME [WIDGETS | PLAIN] SOURCES src... LIBS lib...)
# One test file set becomes one executable and one CTest test. WIDGETS tests
# get a main that opens the Qt application first; PLAIN tests (a C program)
# have a main of their own and no test framework. Every test runs on Qt's
# offscreen platform, so none needs a display, and with a registry file of
# its own, never the user's.
function(halmoret_add_test name)
  cmake_parse_arguments(T "WIDGETS;PLAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_PLAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS})
  elseif(T_WIDGETS)
    target_link_libraries(${name} PRIVATE ${T_LIBS} halmoret_test_support halmoret_widgets_test_main GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} halmoret_test_support GTest::gmock GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HALMORET_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/${name}-registry.json;HALMORET_SYSTEM_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/${name}-registrations"
    TIMEOUT 300)
endfunction()
