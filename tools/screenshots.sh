#!/bin/sh
# The README's pictures, the same on every run: the headless runner plays docs/screenshots.script
# with the seed written in it and the PNGs of its dumps land in OUT-DIR.
#   tools/screenshots.sh BUILD-DIR OUT-DIR
set -eu
build=${1:?usage: screenshots.sh BUILD-DIR OUT-DIR}
out=${2:?usage: screenshots.sh BUILD-DIR OUT-DIR}
script=$(cd "$(dirname "$0")/.." && pwd)/docs/screenshots.script
seed=$(sed -n 's/^# seed: *\([0-9][0-9]*\)$/\1/p' "$script" | head -n 1)
dumps=$(mktemp -d)
trap 'rm -rf "$dumps"' EXIT

status=0
"$build/zirkovad-headless" --script "$script" --out "$dumps" --seed "$seed" >"$dumps/report" ||
    status=$?
if [ "$status" -ne 0 ] || ! grep -qx 'exit=0' "$dumps/report"; then
    echo "screenshots: the runner ended with status $status:" >&2
    cat "$dumps/report" >&2
    exit 1
fi
mkdir -p "$out"
for name in title match overview; do
    [ -s "$dumps/$name.png" ] || {
        echo "screenshots: the script made no $name.png" >&2
        exit 1
    }
    cp "$dumps/$name.png" "$out/$name.png"
done
echo "screenshots: $out/title.png, match.png, overview.png (seed $seed)"
