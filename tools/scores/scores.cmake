# rowfall-scores: the daily leaderboard server. SQLite (one machine) and PostgreSQL (several
# servers on one database) through their C libraries, libsodium for the players' secrets,
# libmicrohttpd for HTTP; all Debian's.
pkg_check_modules(SCORES_DEPS REQUIRED IMPORTED_TARGET sqlite3 libpq libsodium libmicrohttpd)
add_library(rowfall_scores_lib STATIC
  ${CMAKE_SOURCE_DIR}/tools/scores/score_store.cpp ${CMAKE_SOURCE_DIR}/tools/scores/sqlite_connection.cpp
  ${CMAKE_SOURCE_DIR}/tools/scores/postgres_connection.cpp ${CMAKE_SOURCE_DIR}/tools/scores/identity.cpp
  ${CMAKE_SOURCE_DIR}/tools/scores/result_request.cpp ${CMAKE_SOURCE_DIR}/tools/scores/verification.cpp
  ${CMAKE_SOURCE_DIR}/tools/scores/score_server.cpp)
target_include_directories(rowfall_scores_lib PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(rowfall_scores_lib PUBLIC rowfall_platform PRIVATE PkgConfig::SCORES_DEPS Threads::Threads)
