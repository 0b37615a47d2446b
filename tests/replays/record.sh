#!/bin/sh
# Writes the frame hashes and field hashes of every replay fixture with the headless runner.
# Run it only when a change of the game's behaviour is meant; commit what it writes.
#   tests/replays/record.sh BUILD_DIR
set -eu
build=${1:?usage: record.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for script in "$here"/*.script; do
    name=$(basename "$script" .script)
    seed=$(sed -n 's/^# seed: *\([0-9][0-9]*\)$/\1/p' "$script" | head -n 1)
    "$build/zirkovad-headless" --script "$script" --out "$out" --seed "$seed" \
        --frame-hashes "$here/$name.hashes" --field-hashes "$here/$name.fields" >/dev/null
    echo "$name: seed $seed, $(wc -l <"$here/$name.hashes") frames"
done
