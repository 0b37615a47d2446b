#!/usr/bin/env bash
# The page's site as the build keeps it: each file of web/ reaches the site on its own, without
# the program being compiled or linked again; the service worker names every file of the site,
# and its cache follows each file's contents.
#   tests/web/site_build.sh build-web    (a built WebAssembly build folder)
set -euo pipefail
build=${1:?usage: site_build.sh BUILD-WEB-DIR}
source=$(cd "$(dirname "$0")/../.." && pwd)
site=$build/site
status=0
ok() { echo "ok $*"; }
failed() {
    echo "FAILED $*" >&2
    status=1
}

# Taken away from the site, every page file comes back as its source is: the build knows each.
pages=()
for file in "$source"/web/*; do
    name=$(basename "$file")
    [[ $name == sw.js ]] || pages+=("$name")
done
for name in "${pages[@]}"; do
    rm -f "$site/$name"
done
log=$(ninja -C "$build" zirkovad-site 2>&1) || failed "the site's build: $log"
missing=()
for name in "${pages[@]}"; do
    cmp -s "$source/web/$name" "$site/$name" || missing+=("$name")
done
if ((${#missing[@]} == 0)); then
    ok "the page's ${#pages[@]} files put back"
else
    failed "not put back as they are in web/: ${missing[*]}"
fi
if grep -E 'Building|Linking' <<<"$log" >&2; then
    failed "the program was built again for the page's files"
else
    ok "nothing compiled or linked for them"
fi

# The service worker keeps every file the page loads.
unlisted=()
for file in "$site"/*; do
    name=$(basename "$file")
    [[ $name == sw.js ]] || grep -qF "  '$name'," "$site/sw.js" || unlisted+=("$name")
done
if ((${#unlisted[@]} == 0)); then
    ok "the service worker lists the site's files"
else
    failed "not in the service worker's list: ${unlisted[*]}"
fi

# The writer of the service worker on a site of its own: a changed file renames the cache, and a
# file the build no longer makes leaves the site.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cache() {
    cmake -DSITE="$scratch" "-DNAMES=$1" -DTEMPLATE="$source/web/sw.js" \
        -P "$source/cmake/WebSite.cmake"
    sed -n "s/.*cachePrefix + '\([0-9a-f]\{16\}\)'.*/\1/p" "$scratch/sw.js"
}
printf 'one' >"$scratch/page.js"
printf 'two' >"$scratch/game.wasm"
printf 'old' >"$scratch/gone.js"
names=()
names+=("$(cache 'page.js;game.wasm')")
printf 'two, changed' >"$scratch/game.wasm"
names+=("$(cache 'page.js;game.wasm')")
printf 'one, changed' >"$scratch/page.js"
names+=("$(cache 'page.js;game.wasm')")
names+=("$(cache 'page.js;game.wasm')")
if [[ -n ${names[0]} && ${names[0]} != "${names[1]}" && ${names[1]} != "${names[2]}" &&
    ${names[2]} == "${names[3]}" ]]; then
    ok "the cache's name follows the files' contents"
else
    failed "cache names for unchanged, changed, changed again, unchanged: ${names[*]}"
fi
if [[ -e $scratch/gone.js ]]; then
    failed "a file the build no longer makes stays in the site"
else
    ok "a file the build no longer makes leaves the site"
fi
exit $status
