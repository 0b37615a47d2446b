# Run by cmake --install (and CPack): the menu entry with the game's installed path in Exec
# (after the env that tells the game it was started from the desktop).
# A path of other characters than these is quoted and escaped as desktop entries ask: \ " ` $
# with a backslash inside the quotes, then every backslash doubled, and % as %%.
if(ZIRKOVAD_GAME_PATH MATCHES "^[A-Za-z0-9/._+-]+$")
  set(ZIRKOVAD_DESKTOP_EXEC "${ZIRKOVAD_GAME_PATH}")
else()
  string(REGEX REPLACE "([\\\"`$])" "\\\\\\1" quoted "${ZIRKOVAD_GAME_PATH}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(ZIRKOVAD_DESKTOP_EXEC "\"${quoted}\"")
endif()
configure_file("${ZIRKOVAD_DESKTOP_TEMPLATE}" "${ZIRKOVAD_DESKTOP_STAGE}/zirkovad.desktop" @ONLY)
file(INSTALL DESTINATION "${ZIRKOVAD_APPLICATIONS_DIR}" TYPE FILE
     FILES "${ZIRKOVAD_DESKTOP_STAGE}/zirkovad.desktop")
