#!/bin/sh
# Same input, same game in WebAssembly: each replay fixture played by the runner built with
# emscripten gives the frame hashes the native build recorded.
#   tests/web/wasm_replays.sh "node build-web/zirkovad-headless.js" tests/replays
set -eu
runner=${1:?usage: wasm_replays.sh RUNNER-COMMAND REPLAY-DIR}
replays=${2:?usage: wasm_replays.sh RUNNER-COMMAND REPLAY-DIR}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
passed=0 failed=0
for script in "$replays"/*.script; do
    name=$(basename "$script" .script)
    seed=$(sed -n 's/^# seed: *\([0-9][0-9]*\)$/\1/p' "$script" | head -n 1)
    # $runner is a command with its arguments.
    # shellcheck disable=SC2086
    if $runner --script "$script" --out "$out" --seed "$seed" --frame-hashes "$out/$name.hashes" \
        >"$out/$name.report" 2>&1 && cmp -s "$out/$name.hashes" "$replays/$name.hashes"; then
        echo "ok $name ($(wc -l <"$out/$name.hashes") frames)"
        passed=$((passed + 1))
    else
        echo "FAILED $name: the frame hashes differ from the native build's:" >&2
        diff "$replays/$name.hashes" "$out/$name.hashes" 2>&1 | head -n 5 >&2 || true
        cat "$out/$name.report" >&2
        failed=$((failed + 1))
    fi
done
echo "replays: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
