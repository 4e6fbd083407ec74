# SPDX-License-Identifier: MIT
# Copyright (c) 2026 The Cinder Hollow developers
#
# The Debian package, built by CPack from the install rules (cmake/Install.cmake):
#
#   cmake -S . -B build-deb -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#         -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
#         -DCINDER_DATADIR=share/games/cinder-hollow
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
#
# The binary is stripped; the libraries it links become dependencies through dpkg-shlibdeps, and
# the fonts and the OpenGL libraries it opens at run time are named here.
set(CPACK_PACKAGE_NAME "cinder-hollow")
set(CPACK_PACKAGE_VENDOR "The Cinder Hollow developers")
set(CPACK_PACKAGE_CONTACT "${CINDER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 3D game of building a weapon from parts")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CINDER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CINDER_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL and libepoxy open the OpenGL and EGL libraries at run time; the interface fonts are found
# through fontconfig (Liberation Sans for "sans") and the small font is xfonts-base's 8 x 13 face.
# SDL and libepoxy open the OpenGL and EGL libraries at run time; the interface fonts are found
# through fontconfig (Liberation Sans for "sans", URW's Nimbus Mono PS for "Courier"). The small
# font is xfonts-base's 8 x 13 face where it is installed (an X font package, which a package
# may only recommend), else the monospace face scaled to its cell.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fontconfig, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, fonts-urw-base35, xfonts-base")
# CPack puts the summary on the first line and indents the rest; an empty line becomes " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Cinder Hollow is a small single-player 3D game. In the workshop you build one
weapon from parts, attaching barrels, emitters and frames to each other's
slots; then you walk a textured floor and fire its three channels with the
three mouse buttons: a rifle's sparks, a laser's beam and a flamethrower's
flames, at the steel plates of a test range.

The game keeps an inventory and a chest, saves a game whole and has a
console of commands. All its meshes, textures and sounds are drawn by its own
generator when it is built.")
include(CPack)
