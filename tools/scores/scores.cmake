# rowfall-scores: the daily leaderboard server. SQLite (one machine) and PostgreSQL (several
# servers on one database) through their C libraries, libsodium for the players' secrets,
# libmicrohttpd for HTTP; all Debian's.
pkg_check_modules(SCORES_DEPS REQUIRED IMPORTED_TARGET sqlite3 libpq libsodium libmicrohttpd)
add_library(rowfall_scores_lib STATIC
  ${CMAKE_SOURCE_DIR}/tools/scores/score_store.cpp ${CMAKE_SOURCE_DIR}/tools/scores/sqlite_connection.cpp
  ${CMAKE_SOURCE_DIR}/tools/scores/postgres_connection.cpp ${CMAKE_SOURCE_DIR}/tools/scores/identity.cpp
  ${CMAKE_SOURCE_DIR}/tools/scores/verification.cpp
  ${CMAKE_SOURCE_DIR}/tools/scores/score_server.cpp)
target_include_directories(rowfall_scores_lib PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(rowfall_scores_lib PUBLIC rowfall_platform PRIVATE PkgConfig::SCORES_DEPS Threads::Threads
                      rowfall_warnings)

# Where the game sends daily results and reads the tables; ROWFALL_SCORES_BASE_URL in the
# environment overrides it for a run.
set(ROWFALL_SCORES_BASE_URL "http://127.0.0.1:8766" CACHE STRING "Base address of the daily leaderboard server")
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/daily/leaderboard_client.cpp PROPERTIES
  COMPILE_DEFINITIONS "ROWFALL_SCORES_BASE_URL=\"${ROWFALL_SCORES_BASE_URL}\"")

add_executable(rowfall-scores ${CMAKE_SOURCE_DIR}/tools/rowfall_scores.cpp ${CMAKE_SOURCE_DIR}/tools/scores/replay_check.cpp)
target_link_libraries(rowfall-scores PRIVATE rowfall_scores_lib rowfall_game CLI11::CLI11)
