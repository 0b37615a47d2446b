# The 8x16 glyph table is generated at build time from Debian's console fonts (public domain):
# FullGreek-VGA16, with Lat15-VGA16 for the few characters it lacks.
set(ZIRKOVAD_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH
    "Folder of the PSF console fonts the glyph table is made from")
set(ZIRKOVAD_FONT_FILES
    ${ZIRKOVAD_CONSOLE_FONTS}/FullGreek-VGA16.psf.gz
    ${ZIRKOVAD_CONSOLE_FONTS}/Lat15-VGA16.psf.gz)
foreach(font ${ZIRKOVAD_FONT_FILES})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Console font ${font} not found: install the Debian package "
                        "console-setup-linux (apt-get install console-setup-linux).")
  endif()
endforeach()

# A cross build (WebAssembly) runs a generator built for this machine instead of its own.
set(ZIRKOVAD_FONTGEN "" CACHE FILEPATH "A zirkovad-fontgen built for the build machine")
if(ZIRKOVAD_FONTGEN)
  add_executable(zirkovad-fontgen IMPORTED)
  set_target_properties(zirkovad-fontgen PROPERTIES IMPORTED_LOCATION ${ZIRKOVAD_FONTGEN})
else()
  find_package(ZLIB REQUIRED)
  add_executable(zirkovad-fontgen tools/fontgen/fontgen.cpp)
  target_link_libraries(zirkovad-fontgen PRIVATE ZLIB::ZLIB)
  target_compile_options(zirkovad-fontgen PRIVATE ${ZIRKOVAD_WARNINGS})
endif()

set(ZIRKOVAD_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/cp437_font.cpp)
add_custom_command(
  OUTPUT ${ZIRKOVAD_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND zirkovad-fontgen ${ZIRKOVAD_FONT_SOURCE} ${ZIRKOVAD_FONT_FILES}
  DEPENDS zirkovad-fontgen ${ZIRKOVAD_FONT_FILES}
  COMMENT "Converting the console fonts to the code page 437 glyph table"
  VERBATIM)
