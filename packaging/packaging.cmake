# Installing, and the Debian packages cpack builds from the same install rules:
#   rowfall         the game (in games/, as Debian keeps games), its menu entry, icon, AppStream
#                   metadata and manual page, and the balancing simulator rowfall-sim
#   rowfall-server  the daily level host and the leaderboard server, their systemd units and system
#                   user, for an operator who wants them without the game
# Both carry a machine-readable copyright file and a changelog made from the version; the package test
# runs lintian and appstreamcli on them.

set(ROWFALL_MAINTAINER "Rowfall developers <developers@rowfall.org>" CACHE STRING
    "Maintainer of the Debian packages (name <address>)")
set(ROWFALL_HOMEPAGE "https://rowfall.org" CACHE STRING "The project's home page")
set(ROWFALL_SCREENSHOT_BASE_URL "${ROWFALL_HOMEPAGE}/images" CACHE STRING
    "Where the README's pictures (docs/images) are published, for software centres")
set(ROWFALL_APPSTREAM_ID "org.rowfall.Rowfall" CACHE STRING "AppStream component id")
set(ROWFALL_INSTALL_GAMESDIR "games" CACHE STRING "Where the game program goes, under the prefix")
# The date of this version; the changelog and the AppStream release carry it.
set(ROWFALL_RELEASE_DATE "2026-12-25")
execute_process(COMMAND date -u -R -d "${ROWFALL_RELEASE_DATE} 00:00:00"
                OUTPUT_VARIABLE ROWFALL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
set(ROWFALL_VERSION ${PROJECT_VERSION})

# Generated documents: the man pages and changelogs gzipped the way Debian wants them (-9, no name
# or time stamp, so builds are reproducible).
set(_pkg ${CMAKE_BINARY_DIR}/packaging)
set(_pkg_generated)
function(rowfall_gzipped source name)
  configure_file(${source} ${_pkg}/${name} @ONLY)
  add_custom_command(OUTPUT ${_pkg}/${name}.gz
    COMMAND gzip -9nkf ${_pkg}/${name}
    DEPENDS ${_pkg}/${name} ${source}
    COMMENT "Compressing ${name}")
  set(_pkg_generated ${_pkg_generated} ${_pkg}/${name}.gz PARENT_SCOPE)
endfunction()
rowfall_gzipped(${CMAKE_SOURCE_DIR}/packaging/man/rowfall.6 rowfall.6)
rowfall_gzipped(${CMAKE_SOURCE_DIR}/packaging/man/rowfall-levels.1 rowfall-levels.1)
rowfall_gzipped(${CMAKE_SOURCE_DIR}/packaging/man/rowfall-scores.1 rowfall-scores.1)
rowfall_gzipped(${CMAKE_SOURCE_DIR}/packaging/man/rowfall-sim.1 rowfall-sim.1)
rowfall_gzipped(${CMAKE_SOURCE_DIR}/packaging/changelog.in changelog)
add_custom_target(rowfall_packaging_docs ALL DEPENDS ${_pkg_generated})
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright ${_pkg}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/rowfall.metainfo.xml.in
               ${_pkg}/${ROWFALL_APPSTREAM_ID}.metainfo.xml @ONLY)

# The game.
install(TARGETS rowfall RUNTIME DESTINATION ${ROWFALL_INSTALL_GAMESDIR} COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/rowfall.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
foreach(size 64 128 256)
  install(FILES ${ROWFALL_ICON_DIR}/rowfall-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME rowfall.png
          COMPONENT game)
endforeach()
install(FILES ${_pkg}/${ROWFALL_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT game)
# The replay files' type, so a desktop opens a shared replay with the game.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/rowfall-replay.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME rowfall.xml COMPONENT game)
install(FILES ${_pkg}/rowfall.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
# The balancing simulator plays the game program beside it, so it comes with the game, in games/.
install(TARGETS rowfall-sim RUNTIME DESTINATION ${ROWFALL_INSTALL_GAMESDIR} COMPONENT game)
install(FILES ${_pkg}/rowfall-sim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT game)
install(FILES ${_pkg}/copyright ${_pkg}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)

# The server programs.
install(TARGETS rowfall-levels rowfall-scores RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${_pkg}/rowfall-levels.1.gz ${_pkg}/rowfall-scores.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT server)
install(FILES ${_pkg}/copyright ${_pkg}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rowfall-server
        COMPONENT server)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/rowfall-server.sysusers DESTINATION lib/sysusers.d
        RENAME rowfall-server.conf COMPONENT server)
foreach(unit rowfall-levels.service rowfall-scores.service)
  if(EXISTS ${CMAKE_SOURCE_DIR}/packaging/${unit})
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/${unit} DESTINATION lib/systemd/system COMPONENT server)
  endif()
endforeach()

# cpack -G DEB: packages for Debian 12 whose dependencies are Debian's own runtime packages, found
# from the libraries the programs link (dpkg-shlibdeps), plus the font the labels use.
set(CPACK_PACKAGE_NAME rowfall)
set(CPACK_PACKAGE_VENDOR "Rowfall developers")
set(CPACK_PACKAGE_CONTACT "${ROWFALL_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${ROWFALL_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME rowfall)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# plplot-driver-cairo: rowfall-sim's PNG and SVG pictures; libcurl4: the daily levels and the
# leaderboard (both opened while the program runs, so dpkg-shlibdeps cannot see them).
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, plplot-driver-cairo, libcurl4")
set(CPACK_COMPONENT_GAME_DESCRIPTION "portrait arcade game of aiming volleys of balls at rows of bricks
Rowfall is a portrait arcade game. Drag to aim from the launch point at the
bottom of the board and let go to fire a volley: every ball leaves one after
another, bounces off the walls, the ceiling and the numbered bricks, and comes
back. Each hit takes a point off a brick, and a brick breaks at zero. After
every round a new row enters at the top and the board slides one row down; a
brick that reaches the bottom ends the game.

An endless game with checkpoints, a daily challenge with one fixed level a day
(fetched from a static file host), pick-ups, boosters, a shop of ball skins
and reward videos the game draws itself complete it. It plays with the mouse,
touch, the keyboard or a game controller, in any window size.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME rowfall-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/server-control/postinst)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "daily level host and leaderboard for the Rowfall arcade game
The daily challenge of Rowfall plays one level a day, the same for every
player, fetched as a static file. This package holds what an operator runs
for it without the game itself: rowfall-levels generates a year of level
files and serves a folder of them over HTTP, and rowfall-scores keeps each
day's leaderboard, checking every result by playing its replay, in SQLite or
PostgreSQL. Each has a systemd unit; both run as a system user of their own.")
include(CPack)
