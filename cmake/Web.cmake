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
target_link_libraries(zirkovad-web PRIVATE zirkovad_web zirkovad_net zirkovad_opponent)
target_compile_options(zirkovad-web PRIVATE ${ZIRKOVAD_WARNINGS})
set(ZIRKOVAD_WEB_LIBRARY ${PROJECT_SOURCE_DIR}/src/platform/web/browser.js)
set(ZIRKOVAD_CHANNELS_LIBRARY ${PROJECT_SOURCE_DIR}/src/apps/web/channels.js)
# The game waits only in zw_wait and, for a friend's messages, zo_wait_link: Asyncify unwinds to
# the browser there and nowhere else, keeping the frames of the whole call chain below it (room
# for far more than the game's).
target_link_options(zirkovad-web PRIVATE
  -sENVIRONMENT=web -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['zw_wait','zo_wait_link']"
  -sASYNCIFY_STACK_SIZE=65536
  "-sEXPORTED_FUNCTIONS=['_main','_zirkovad_audio_fill','_zirkovad_picture','_zirkovad_pc_micros']"
  -sINCOMING_MODULE_JS_API=['arguments','print','printErr','locateFile','onAbort']
  -sMIN_CHROME_VERSION=80 "SHELL:--js-library ${ZIRKOVAD_WEB_LIBRARY}"
  "SHELL:--js-library ${ZIRKOVAD_CHANNELS_LIBRARY}")
set_target_properties(zirkovad-web PROPERTIES
  OUTPUT_NAME zirkovad SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${ZIRKOVAD_SITE}
  LINK_DEPENDS "${ZIRKOVAD_WEB_LIBRARY};${ZIRKOVAD_CHANNELS_LIBRARY}")

# The page's icons: the window's, drawn by a generator built for this machine.
set(ZIRKOVAD_ICONGEN "" CACHE FILEPATH "A zirkovad-icongen built for the build machine")
if(NOT ZIRKOVAD_ICONGEN)
  message(FATAL_ERROR "The page's icons need -DZIRKOVAD_ICONGEN=PATH, a zirkovad-icongen of a "
                      "native build (./zirkovad-dev web does it all)")
endif()
set(ZIRKOVAD_PAGE_ICONS)
foreach(size 192 512)
  set(icon ${ZIRKOVAD_SITE}/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZIRKOVAD_SITE}
    COMMAND ${ZIRKOVAD_ICONGEN} ${size} ${icon}
    DEPENDS ${ZIRKOVAD_ICONGEN}
    COMMENT "Drawing the page's ${size}x${size} icon"
    VERBATIM)
  list(APPEND ZIRKOVAD_PAGE_ICONS ${icon})
endforeach()

# The page's own files beside the program, each copied when it changes; then the service worker
# that keeps this build for offline play, written last: it names every file of the site, and its
# cache by their contents.
file(GLOB ZIRKOVAD_PAGE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/*)
list(REMOVE_ITEM ZIRKOVAD_PAGE_SOURCES ${PROJECT_SOURCE_DIR}/web/sw.js)
set(ZIRKOVAD_PAGE_FILES)
foreach(source ${ZIRKOVAD_PAGE_SOURCES})
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${ZIRKOVAD_SITE}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZIRKOVAD_SITE}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${ZIRKOVAD_SITE}/${name}
    DEPENDS ${source}
    COMMENT "Putting the page's ${name} beside the program"
    VERBATIM)
  list(APPEND ZIRKOVAD_PAGE_FILES ${ZIRKOVAD_SITE}/${name})
endforeach()
set(ZIRKOVAD_SITE_NAMES
  $<TARGET_FILE_NAME:zirkovad-web> $<TARGET_FILE_BASE_NAME:zirkovad-web>.wasm)
foreach(file ${ZIRKOVAD_PAGE_FILES} ${ZIRKOVAD_PAGE_ICONS})
  get_filename_component(name ${file} NAME)
  list(APPEND ZIRKOVAD_SITE_NAMES ${name})
endforeach()
add_custom_command(OUTPUT ${ZIRKOVAD_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${ZIRKOVAD_SITE} "-DNAMES=${ZIRKOVAD_SITE_NAMES}"
          -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js -P ${PROJECT_SOURCE_DIR}/cmake/WebSite.cmake
  DEPENDS zirkovad-web ${ZIRKOVAD_PAGE_FILES} ${ZIRKOVAD_PAGE_ICONS} ${PROJECT_SOURCE_DIR}/web/sw.js
          ${PROJECT_SOURCE_DIR}/cmake/WebSite.cmake
  COMMENT "Writing the page's service worker"
  VERBATIM)
add_custom_target(zirkovad-site ALL DEPENDS ${ZIRKOVAD_SITE}/sw.js)
