# SPDX-License-Identifier: MIT
# Copyright (c) 2026 The Cinder Hollow developers
#
# Where an installed game lives, and the files a desktop needs to show it: the binary, the content
# and the shipped settings.ini (a template each player's first start copies), a desktop entry,
# AppStream metainfo, hicolor icons, a man page and the licence.
#
#   cmake --install build --prefix ~/.local        (or /usr/local, /opt/cinder-hollow, ...)
#
# A packager chooses the folders with GNUInstallDirs' variables and CINDER_DATADIR, e.g. Debian's
# games layout: -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games
# -DCINDER_DATADIR=share/games/cinder-hollow.
include(GNUInstallDirs)

# The desktop's name for the game: the desktop entry's file, the icon, the AppStream component.
set(CINDER_APP_ID "io.github.cinderhollow.CinderHollow")
set(CINDER_HOMEPAGE "https://cinderhollow.github.io/" CACHE STRING
    "The game's home page (AppStream metainfo, the package)")
set(CINDER_SCREENSHOT_URL "https://cinderhollow.github.io/screens" CACHE STRING
    "Where the AppStream metainfo's screenshots (docs/screens) are published")

set(CINDER_DATADIR "${CMAKE_INSTALL_DATADIR}/cinder-hollow" CACHE STRING
    "The installed game's content folder: relative to the install prefix, or absolute")
set(CINDER_DESKTOP_EXEC "cinder-hollow" CACHE STRING
    "The desktop entry's Exec line (the binary's name, found on PATH)")

# The binary finds its content in the data folder as seen from its own folder, so an install
# into another prefix than the one configured (cmake --install --prefix) still finds it.
if(IS_ABSOLUTE "${CINDER_DATADIR}")
  set(cinder_datadir_from_bin "${CINDER_DATADIR}")
elseif(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(cinder_datadir_from_bin "${CMAKE_INSTALL_PREFIX}/${CINDER_DATADIR}")
else()
  file(RELATIVE_PATH cinder_datadir_from_bin "/prefix/${CMAKE_INSTALL_BINDIR}"
       "/prefix/${CINDER_DATADIR}")
endif()
if(IS_ABSOLUTE "${CINDER_DATADIR}")
  set(CINDER_DATADIR_FULL "${CINDER_DATADIR}")
else()
  set(CINDER_DATADIR_FULL "${CMAKE_INSTALL_PREFIX}/${CINDER_DATADIR}")
endif()
target_compile_definitions(cinder-hollow PRIVATE CINDER_VERSION="${PROJECT_VERSION}"
                           CINDER_DATADIR="${cinder_datadir_from_bin}")

# The icon, drawn by the generator at the hicolor theme's sizes and as an SVG.
set(CINDER_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor")
set(CINDER_ICON_STAMP "${CMAKE_BINARY_DIR}/icons/icons.stamp")
add_custom_command(
  OUTPUT "${CINDER_ICON_STAMP}"
  COMMAND cinder-assets --icons "${CINDER_ICON_DIR}" "${CINDER_APP_ID}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${CINDER_ICON_STAMP}"
  DEPENDS cinder-assets
  COMMENT "Drawing the icons into ${CINDER_ICON_DIR}"
  VERBATIM)
add_custom_target(icons ALL DEPENDS "${CINDER_ICON_STAMP}")

# The desktop entry, the metainfo and the man page, with the version and the folders filled in.
set(CINDER_PACKAGING_DIR "${CMAKE_BINARY_DIR}/packaging")
configure_file(${PROJECT_SOURCE_DIR}/packaging/cinder-hollow.desktop.in
               ${CINDER_PACKAGING_DIR}/${CINDER_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/cinder-hollow.metainfo.xml.in
               ${CINDER_PACKAGING_DIR}/${CINDER_APP_ID}.metainfo.xml @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/cinder-hollow.6.in
               ${CINDER_PACKAGING_DIR}/cinder-hollow.6 @ONLY)
# Installed compressed, as Debian's policy asks of manual pages (man reads them either way).
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
  OUTPUT ${CINDER_PACKAGING_DIR}/cinder-hollow.6.gz
  COMMAND ${GZIP_PROGRAM} -9nf --keep ${CINDER_PACKAGING_DIR}/cinder-hollow.6
  DEPENDS ${CINDER_PACKAGING_DIR}/cinder-hollow.6
  VERBATIM)
add_custom_target(man-page ALL DEPENDS ${CINDER_PACKAGING_DIR}/cinder-hollow.6.gz)

install(TARGETS cinder-hollow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CINDER_GAME_DIR}/Models ${CINDER_GAME_DIR}/Materials ${CINDER_GAME_DIR}/Sounds
        DESTINATION ${CINDER_DATADIR})
install(FILES ${CINDER_GAME_DIR}/settings.ini DESTINATION ${CINDER_DATADIR})
install(FILES ${CINDER_PACKAGING_DIR}/${CINDER_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CINDER_PACKAGING_DIR}/${CINDER_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CINDER_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CINDER_PACKAGING_DIR}/cinder-hollow.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The licence in the machine-readable form Debian reads, and the release history.
set(CINDER_PACKAGE_MAINTAINER "The Cinder Hollow developers <cinder-hollow@users.noreply.github.com>"
    CACHE STRING "The package's maintainer, as Name <address>")
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CINDER_PACKAGING_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CINDER_PACKAGING_DIR}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nf --keep ${CINDER_PACKAGING_DIR}/changelog
  DEPENDS ${CINDER_PACKAGING_DIR}/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CINDER_PACKAGING_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CINDER_PACKAGING_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/cinder-hollow)

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
