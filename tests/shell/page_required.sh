#!/usr/bin/env bash
# A fresh tree whose page was never built: the console and the browser test host must not
# build (the message says how to build the page), while the test programs still embed their
# fixture page. Runs on a copy of the sources, so the real ui/dist is never touched.
#   page_required.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "page_required: $*" >&2; exit 1; }

mkdir -p "$work/tree/ui"
for part in CMakeLists.txt src tools tests bench fuzz; do
  cp -r "$source_dir/$part" "$work/tree/"
done
cmake -S "$work/tree" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/configure.log" 2>&1 \
  || { cat "$work/configure.log" >&2; fail "configuring the copy failed"; }

for target in quorvel_assets_generate quorvel_e2e_assets_generate; do
  if cmake --build "$work/build" --target "$target" >"$work/$target.log" 2>&1; then
    fail "$target embedded a page although none was built"
  fi
  grep -q "the page is not built" "$work/$target.log" || { cat "$work/$target.log" >&2; fail "$target failed without saying why"; }
  grep -q "make build" "$work/$target.log" || fail "$target does not say how to build the page"
done

cmake --build "$work/build" --target quorvel_fixture_assets_generate quorvel_e2e_fixture_assets_generate >"$work/fixture.log" 2>&1 \
  || { cat "$work/fixture.log" >&2; fail "the test programs' fixture page did not embed"; }
grep -q "fixture-page" "$work/build/tests/shell/quorvel_fixture_assets/embedded_assets.cpp" || fail "no fixture page in the test programs"
echo "page_required: the console needs the built page; test programs embed the fixture"
