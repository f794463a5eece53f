# rowfall-sim: the balancing simulator. It plays the game program itself (a process per game) and
# draws with PLplot: Debian's libplplot-dev, with plplot-driver-cairo for PNG and SVG.
pkg_check_modules(PLPLOT REQUIRED IMPORTED_TARGET plplot)
add_library(rowfall_sim STATIC
  ${CMAKE_SOURCE_DIR}/tools/sim/game_table.cpp ${CMAKE_SOURCE_DIR}/tools/sim/statistics.cpp
  ${CMAKE_SOURCE_DIR}/tools/sim/game_runner.cpp ${CMAKE_SOURCE_DIR}/tools/sim/plots.cpp)
target_include_directories(rowfall_sim PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(rowfall_sim PUBLIC nlohmann_json::nlohmann_json PRIVATE PkgConfig::PLPLOT rowfall_warnings)
add_executable(rowfall-sim ${CMAKE_SOURCE_DIR}/tools/rowfall_sim.cpp)
target_link_libraries(rowfall-sim PRIVATE rowfall_sim CLI11::CLI11 Threads::Threads rowfall_warnings)
