# SPDX-License-Identifier: MIT
# The installed game as a packager and a desktop see it (cmake/Install.cmake, cmake/Package.cmake,
# packaging/): the desktop entry, the metainfo and the man page through their validators, the
# icons, the binary's command line and version, the set-up script without sudo, and the Debian
# package built, checked by lintian, installed with dpkg, played and removed.
set(CINDER_PACKAGE_TESTS ${CMAKE_CURRENT_SOURCE_DIR}/package)
set(CINDER_ENTRY ${CINDER_PACKAGING_DIR}/${CINDER_APP_ID}.desktop)
set(CINDER_METAINFO ${CINDER_PACKAGING_DIR}/${CINDER_APP_ID}.metainfo.xml)
set(CINDER_MAN_PAGE ${CINDER_PACKAGING_DIR}/cinder-hollow.6)

find_program(DESKTOP_FILE_VALIDATE_PROGRAM desktop-file-validate)
find_program(APPSTREAMCLI_PROGRAM appstreamcli)
find_program(MAN_PROGRAM man)
find_program(PYTHON3_PROGRAM python3)
find_program(LINTIAN_PROGRAM lintian)
find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
find_program(DPKG_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
find_program(FILE_PROGRAM file)

# cinder_package_test(NAME PROGRAM_VARIABLE COMMAND...): the test, or a note that it cannot run.
function(cinder_package_test name program)
  if(${program})
    add_test(NAME ${name} COMMAND ${ARGN})
  else()
    message(WARNING "cannot run: ${name} needs ${program}")
  endif()
endfunction()
# The validators fail on what they find; man on any warning of groff's.
cinder_package_test(package.desktop_entry DESKTOP_FILE_VALIDATE_PROGRAM
                    ${DESKTOP_FILE_VALIDATE_PROGRAM} ${CINDER_ENTRY})
cinder_package_test(package.metainfo APPSTREAMCLI_PROGRAM
                    ${APPSTREAMCLI_PROGRAM} validate --no-net --explain ${CINDER_METAINFO})
cinder_package_test(package.man_page MAN_PROGRAM
                    ${CINDER_PACKAGE_TESTS}/man_page_test.sh ${CINDER_MAN_PAGE})
cinder_package_test(package.icons PYTHON3_PROGRAM ${PYTHON3_PROGRAM}
                    ${CINDER_PACKAGE_TESTS}/check_icons.py ${CINDER_ICON_DIR} ${CINDER_APP_ID})

add_test(NAME package.command_line
         COMMAND ${CINDER_PACKAGE_TESTS}/command_line_test.sh $<TARGET_FILE:cinder-hollow>
                 ${PROJECT_VERSION} ${CINDER_PACKAGING_DIR} ${CINDER_APP_ID})
add_test(NAME package.setup_without_sudo
         COMMAND ${CINDER_PACKAGE_TESTS}/setup_without_sudo_test.sh ${PROJECT_SOURCE_DIR})

# The package in a build folder of its own (about half a minute of building), then installed on
# this machine with dpkg and played under Xvfb by a user the test makes; that needs root.
if(LINTIAN_PROGRAM AND DPKG_BUILDFLAGS_PROGRAM AND DPKG_SHLIBDEPS_PROGRAM AND FILE_PROGRAM)
  set(CINDER_DEB_WORK ${CMAKE_CURRENT_BINARY_DIR}/package)
  add_test(NAME package.deb
           COMMAND ${CINDER_PACKAGE_TESTS}/build_deb.sh ${PROJECT_SOURCE_DIR} ${CINDER_DEB_WORK})
  set_tests_properties(package.deb PROPERTIES TIMEOUT 600 FIXTURES_SETUP cinder_deb)
  execute_process(COMMAND id -u OUTPUT_VARIABLE cinder_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(cinder_uid STREQUAL "0" AND XVFB_PROGRAM AND XDOTOOL_PROGRAM AND IMPORT_PROGRAM)
    add_test(NAME e2e_package
             COMMAND ${CINDER_PACKAGE_TESTS}/installed_package_test.sh
                     ${CINDER_DEB_WORK}/cinder-hollow.deb ${CINDER_APP_ID}
                     ${CMAKE_CURRENT_BINARY_DIR}/output/e2e/package)
    set_tests_properties(e2e_package PROPERTIES TIMEOUT 180 FIXTURES_REQUIRED cinder_deb
                         RESOURCE_LOCK "xserver;dpkg")
  else()
    message(WARNING "cannot run: e2e_package installs the package with dpkg (needs root, Xvfb, "
                    "xdotool and ImageMagick)")
  endif()
else()
  message(WARNING "cannot run: package.deb needs lintian, dpkg-dev and file")
endif()
