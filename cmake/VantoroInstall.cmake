# Installs Vantoro like a desktop program and packages it as a .deb.
#
#   <prefix>/bin/vantoro
#   <prefix>/libexec/vantoro/vantoro-sponsor   the sponsor window's program
#   <prefix>/libexec/vantoro/vantoro-convert   the Access conversion's program
#   <prefix>/share/vantoro/      starter database, user manual, sponsor pages
#   <prefix>/share/applications/vantoro.desktop
#   <prefix>/share/icons/hicolor/<n>x<n>/apps/vantoro.png
#
# An installed program keeps the user's settings and database in a per-user
# folder, seeded from <prefix>/share/vantoro on its first start.
#
# Include this file once from the top-level CMakeLists.txt; the rules are
# added at the end of the top-level directory, when every target exists.

include(GNUInstallDirs)

# Where the shipped files go, and the same folder as seen from the executable.
set(VANTORO_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/vantoro")
file(RELATIVE_PATH VANTORO_INSTALLED_DATA_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/vantoro")
# Helper programs that only the program starts: in libexec where there is
# one, beside the program on Windows.
if(WIN32)
  set(VANTORO_INSTALL_HELPERDIR "${CMAKE_INSTALL_BINDIR}")
else()
  set(VANTORO_INSTALL_HELPERDIR "${CMAKE_INSTALL_LIBEXECDIR}/vantoro")
endif()
file(RELATIVE_PATH VANTORO_INSTALLED_HELPER_DIR_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${VANTORO_INSTALL_HELPERDIR}")
file(RELATIVE_PATH VANTORO_INSTALLED_HELPER_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${VANTORO_INSTALL_HELPERDIR}/vantoro-sponsor${CMAKE_EXECUTABLE_SUFFIX}")

function(vantoro_install_rules)
  if(NOT TARGET vantoro)
    message(WARNING "Vantoro: no program target, nothing to install")
    return()
  endif()
  install(TARGETS vantoro
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    BUNDLE DESTINATION .)
  if(TARGET vantoro-sponsor)
    install(TARGETS vantoro-sponsor RUNTIME DESTINATION ${VANTORO_INSTALL_HELPERDIR})
  endif()
  if(TARGET vantoro-convert)
    install(TARGETS vantoro-convert RUNTIME DESTINATION ${VANTORO_INSTALL_HELPERDIR})
  endif()

  # Files the build writes beside the executable, from the targets that make them.
  if(TARGET vantoro_starterdb)
    install(FILES "${VANTORO_BIN_DIR}/Pattern List.MDB" DESTINATION ${VANTORO_INSTALL_DATADIR})
  endif()
  if(TARGET vantoro_manual)
    install(FILES "${VANTORO_BIN_DIR}/Vantoro User Manual.pdf" DESTINATION ${VANTORO_INSTALL_DATADIR})
  endif()
  if(TARGET vantoro_advert_pages)
    install(DIRECTORY "${VANTORO_BIN_DIR}/vantoro_advert" DESTINATION ${VANTORO_INSTALL_DATADIR})
  endif()

  if(UNIX AND NOT APPLE)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/vantoro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    if(TARGET vantoro_icons)
      install(DIRECTORY ${VANTORO_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
    endif()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vantoro_install_rules)

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME vantoro)
set(CPACK_PACKAGE_VENDOR "Vantoro")
set(VANTORO_PACKAGE_CONTACT "Vantoro developers" CACHE STRING "Maintainer named in the .deb package")
set(CPACK_PACKAGE_CONTACT "${VANTORO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Flight timer and aerobatic pattern caller for RC flight simulators")
set(CPACK_PACKAGE_DESCRIPTION "A compact flight timer that counts up, counts down into overtime or shows
the time of day, and a pattern caller that speaks the manoeuvres of
aerobatic schedules at the right second and shows their Aresti diagrams.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the program links; dpkg-shlibdeps adds their exact versions
# where it is installed. Plugins and data the program loads at run time are
# listed by hand: the SQLite driver, the web engine's helper process, the
# voices and the font the timer measures its digits with.
find_program(VANTORO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VANTORO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6, libqt6sql6-sqlite, libqt6multimedia6, libqt6webenginewidgets6, libqt6webenginecore6-bin, libqt6pdfwidgets6, libespeak-ng1, espeak-ng-data, libsoxr0, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
