#!/bin/sh
# The computer players in WebAssembly play the match they play natively: both tanks played by
# the computer, the same seed, the same frame hashes from the native runner and from the runner
# built with emscripten (a different compiler and standard library).
#   tests/web/wasm_computer.sh build/zirkovad-headless "node build-web/zirkovad-headless.js"
set -eu
native=${1:?usage: wasm_computer.sh NATIVE-RUNNER WASM-RUNNER-COMMAND}
wasm=${2:?usage: wasm_computer.sh NATIVE-RUNNER WASM-RUNNER-COMMAND}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf 'wait 60\ntap F1\nwait 6000\n' >"$out/match.script"
status=0
for level in easy hard; do
    "$native" --script "$out/match.script" --out "$out" --seed 99 --computer-both --level "$level" \
        --frame-hashes "$out/native.hashes" >/dev/null
    # $wasm is a command with its arguments.
    # shellcheck disable=SC2086
    $wasm --script "$out/match.script" --out "$out" --seed 99 --computer-both --level "$level" \
        --frame-hashes "$out/wasm.hashes" >/dev/null
    if cmp -s "$out/native.hashes" "$out/wasm.hashes" && [ -s "$out/native.hashes" ]; then
        echo "ok computer against computer, $level ($(wc -l <"$out/native.hashes") frames)"
    else
        echo "FAILED computer against computer, $level: the WebAssembly match differs:" >&2
        diff "$out/native.hashes" "$out/wasm.hashes" 2>&1 | head -n 5 >&2 || true
        status=1
    fi
done
exit $status
