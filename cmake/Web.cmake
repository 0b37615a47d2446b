# The WebAssembly build (emscripten): the page's program under the browser backend, and the
# headless runner as a program for node, which plays the replay fixtures.

# node reads the runner's script and writes its files in the real file system. The wasm is
# inside the script: node's own fetch cannot load it from a path.
target_link_options(zirkovad-headless PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)

file(GLOB ZIRKOVAD_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_library(zirkovad_web STATIC ${ZIRKOVAD_WEB_SOURCES})
target_link_libraries(zirkovad_web PUBLIC zirkovad_platform)
target_compile_options(zirkovad_web PRIVATE ${ZIRKOVAD_WARNINGS})

set(ZIRKOVAD_SITE ${CMAKE_BINARY_DIR}/site)
file(GLOB ZIRKOVAD_WEB_APP_SOURCES CONFIGURE_DEPENDS src/apps/web/*.cpp)
add_executable(zirkovad-web ${ZIRKOVAD_WEB_APP_SOURCES})
target_link_libraries(zirkovad-web PRIVATE zirkovad_web zirkovad_game)
target_compile_options(zirkovad-web PRIVATE ${ZIRKOVAD_WARNINGS})
set(ZIRKOVAD_WEB_LIBRARY ${PROJECT_SOURCE_DIR}/src/platform/web/browser.js)
# The game waits only in zw_wait: Asyncify unwinds to the browser there and nowhere else,
# keeping the frames of the whole call chain below it (room for far more than the game's).
target_link_options(zirkovad-web PRIVATE
  -sENVIRONMENT=web -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['zw_wait']" -sASYNCIFY_STACK_SIZE=65536
  "-sEXPORTED_FUNCTIONS=['_main','_zirkovad_audio_fill','_zirkovad_picture','_zirkovad_pc_micros']"
  -sINCOMING_MODULE_JS_API=['arguments','print','printErr','locateFile','onAbort']
  -sMIN_CHROME_VERSION=80 --js-library ${ZIRKOVAD_WEB_LIBRARY})
set_target_properties(zirkovad-web PROPERTIES
  OUTPUT_NAME zirkovad SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${ZIRKOVAD_SITE}
  LINK_DEPENDS ${ZIRKOVAD_WEB_LIBRARY})

# The page itself beside the program.
file(GLOB ZIRKOVAD_PAGE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
add_custom_command(TARGET zirkovad-web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZIRKOVAD_PAGE_FILES} ${ZIRKOVAD_SITE}
  VERBATIM)
