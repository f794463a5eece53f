# The leaderboard's tests, against SQLite files and a PostgreSQL cluster that ctest starts before them
# (scripts/test-postgres) and stops after.
file(GLOB ROWFALL_SCORES_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scores/*.cpp)
# Every test program brings its own write steps (tests/common/write_faults.h).
add_executable(rowfall_scores_tests ${ROWFALL_SCORES_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/common/write_steps_double.cpp)
target_compile_options(rowfall_scores_tests PRIVATE ${ROWFALL_TEST_COMPILE_OPTIONS})
target_include_directories(rowfall_scores_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
target_link_libraries(rowfall_scores_tests PRIVATE rowfall_scores_lib rowfall_game GTest::gtest GTest::gtest_main
                      PkgConfig::HTTPLIB rowfall_warnings)
target_compile_definitions(rowfall_scores_tests PRIVATE ROWFALL_BINARY="$<TARGET_FILE:rowfall>"
  ROWFALL_LEVELS_BINARY="$<TARGET_FILE:rowfall-levels>" ROWFALL_SCORES_BINARY="$<TARGET_FILE:rowfall-scores>")
add_dependencies(rowfall_scores_tests rowfall rowfall-levels rowfall-scores)
add_test(NAME postgres_start COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-postgres start ${CMAKE_BINARY_DIR}/postgres)
add_test(NAME postgres_stop COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-postgres stop ${CMAKE_BINARY_DIR}/postgres)
set_tests_properties(postgres_start PROPERTIES FIXTURES_SETUP postgres)
set_tests_properties(postgres_stop PROPERTIES FIXTURES_CLEANUP postgres)
gtest_discover_tests(rowfall_scores_tests DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED postgres ENVIRONMENT "ROWFALL_TEST_POSTGRES=${CMAKE_BINARY_DIR}/postgres/url")
# g++ 12's known false warning from std::regex (through httplib.h) in optimised builds, as for rowfall_tests.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(rowfall_scores_tests PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>)
endif()
