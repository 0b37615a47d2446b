#!/bin/bash
# The Debian package as a player gets it: unpacked into a fresh root, its menu entry, icons and
# manual page where a desktop looks for them, and the installed game started from the path in
# its menu entry, in a real window, quit with F10, exit status 0.
#   deb_install.sh BUILD-DIR      makes the package there with cpack (CPACK: the cpack to use)
#   deb_install.sh PACKAGE.deb
set -u

target=${1:?usage: deb_install.sh BUILD-DIR | PACKAGE.deb}
test_name=deb_install
. "$(dirname "$0")/x11_session.sh"

if [ -d "$target" ]; then
    timeout 120 "${CPACK:-cpack}" -G DEB --config "$target/CPackConfig.cmake" -B "$x11_work/package" \
        >"$x11_work/cpack.log" 2>&1 || x11_fail "cpack failed: $(tail -n 20 "$x11_work/cpack.log")"
    package=$(find "$x11_work/package" -maxdepth 1 -name '*.deb' | head -n1)
    [ -n "$package" ] || x11_fail "cpack made no .deb: $(tail -n 20 "$x11_work/cpack.log")"
else
    package=$target
fi

field() { timeout 10 dpkg-deb --field "$package" "$1"; }
[ "$(field Section)" = games ] || x11_fail "section '$(field Section)', expected games"
case "$(field Depends)" in
    *libc6*libsdl2-2.0-0* | *libsdl2-2.0-0*libc6*) ;;
    *) x11_fail "Depends lacks libc6 or libsdl2-2.0-0: '$(field Depends)'" ;;
esac

root=$x11_work/root
timeout 60 dpkg-deb --extract "$package" "$root" || x11_fail "dpkg-deb could not unpack $package"

entry=$root/usr/share/applications/zirkovad.desktop
[ -s "$entry" ] || x11_fail "no menu entry in the package"
if command -v desktop-file-validate >/dev/null; then
    timeout 10 desktop-file-validate "$entry" >"$x11_work/validate.log" 2>&1 ||
        x11_fail "desktop-file-validate: $(cat "$x11_work/validate.log")"
fi

# Width and height from the PNG header, which must match the icon folder's size.
for size in 64 128; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/zirkovad.png
    [ -s "$icon" ] || x11_fail "no ${size}x$size icon in the package"
    shape=$(od -An -tu1 -j16 -N8 "$icon" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$shape" = "${size}x$size" ] || x11_fail "the ${size}x$size icon is $shape"
done

man=$root/usr/share/man/man6/zirkovad.6.gz
[ -s "$man" ] || x11_fail "no manual page in the package"
gzip -dc "$man" | grep -q '^\.SH EXIT STATUS' || x11_fail "the manual page has no exit status section"

# The menu entry marks the game as started from the desktop, so a report also shows in a box.
exec_line=$(sed -n '/^\[Desktop Entry\]/,/^\[Desktop Action/ s/^Exec=//p' "$entry")
[ "$exec_line" = "env ZIRKOVAD_DESKTOP=1 /usr/games/zirkovad" ] ||
    x11_fail "menu entry runs '$exec_line', expected env ZIRKOVAD_DESKTOP=1 /usr/games/zirkovad"
# Its actions start the game against the computer, one for each level.
for level in easy normal hard; do
    action_line=$(sed -n "/^\[Desktop Action computer-$level\]/,/^\$/ s/^Exec=//p" "$entry")
    [ "$action_line" = "env ZIRKOVAD_DESKTOP=1 /usr/games/zirkovad --computer green --level $level" ] ||
        x11_fail "the computer action for $level runs '$action_line'"
    grep -qx "Name=Play against the computer: $level" "$entry" ||
        x11_fail "the computer action for $level has no name"
done
exec_path=${exec_line##* }
[ -x "$root$exec_path" ] || x11_fail "the menu entry's program is not in the package"

x11_use_display
game_start "$root$exec_path"
game_find_window
game_quit_with_f10
echo "deb_install: package unpacked, installed game opened its window, F10 quit with exit status 0"
