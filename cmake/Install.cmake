# The game installed as a desktop game: program, menu entry, icon, manual page and documents
# under the prefix, and a Debian package of the same files through CPack.
include(GNUInstallDirs)

# Debian keeps games in games/ beside bin/. The menu entry names the program by its full path, so
# it starts from any prefix, also one whose games/ folder is not on PATH.
set(ZIRKOVAD_INSTALL_GAMESDIR games CACHE STRING "Folder under the prefix for the game program")
install(TARGETS zirkovad RUNTIME DESTINATION ${ZIRKOVAD_INSTALL_GAMESDIR})

# The icon is Blue's tank, drawn from the game's own tables by a small program.
add_executable(zirkovad-icongen tools/icongen/icongen.cpp)
target_link_libraries(zirkovad-icongen PRIVATE zirkovad_game zirkovad_headless)
target_compile_options(zirkovad-icongen PRIVATE ${ZIRKOVAD_WARNINGS})

set(ZIRKOVAD_ICON_SIZES 16 32 48 64 128 256)
set(ZIRKOVAD_DESKTOP_FILES)
foreach(size ${ZIRKOVAD_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/zirkovad.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND zirkovad-icongen ${size} ${icon}
    DEPENDS zirkovad-icongen
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND ZIRKOVAD_DESKTOP_FILES ${icon})
  install(FILES ${icon}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages are installed compressed, as Debian wants them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(ZIRKOVAD_MAN_PAGE ${CMAKE_BINARY_DIR}/man/zirkovad.6.gz)
add_custom_command(
  OUTPUT ${ZIRKOVAD_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" ${GZIP_PROGRAM}
          ${CMAKE_SOURCE_DIR}/packaging/zirkovad.6 ${ZIRKOVAD_MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/zirkovad.6
  COMMENT "Compressing the manual page"
  VERBATIM)
list(APPEND ZIRKOVAD_DESKTOP_FILES ${ZIRKOVAD_MAN_PAGE})
add_custom_target(zirkovad-desktop-files ALL DEPENDS ${ZIRKOVAD_DESKTOP_FILES})
install(FILES ${ZIRKOVAD_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES README.md docs/behaviour.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian looks for the licence under this name.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The menu entry is written at install time, when the prefix is known: cmake --install --prefix
# may change it after configuring.
install(CODE "
  set(ZIRKOVAD_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/packaging/zirkovad.desktop.in\")
  set(ZIRKOVAD_DESKTOP_STAGE \"${CMAKE_BINARY_DIR}/desktop\")
  set(ZIRKOVAD_GAME_PATH \"\${CMAKE_INSTALL_PREFIX}/${ZIRKOVAD_INSTALL_GAMESDIR}/zirkovad\")
  set(ZIRKOVAD_APPLICATIONS_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")
install(SCRIPT cmake/InstallDesktopEntry.cmake)

# cpack -G DEB in the build folder makes the Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zirkovad)
set(CPACK_PACKAGE_VENDOR "ZIRKOVAD developers")
set(CPACK_PACKAGE_CONTACT "ZIRKOVAD developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player tank game for one keyboard")
# The summary above is the first line of the package's description; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two players share one keyboard and one screen, each steering
a tank through a new world of dirt and rock. They dig tunnels, refuel at the
bases and shoot at each other; the first to win three rounds wins the match.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZIRKOVAD developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps (dpkg-dev) derives the dependencies from the program's libraries; without it
# they are the ones the program links today.
find_program(ZIRKOVAD_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZIRKOVAD_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libgcc-s1, libstdc++6, libsdl2-2.0-0, libx11-6, libenet7, libminiupnpc17, libnatpmp1")
endif()
include(CPack)
