#!/bin/sh
# Configures and builds the package trees (CMake presets, tests off: only the
# programs) and has cpack write the packages to dist/:
#   ravel-tool_<version>_amd64.deb       the executable; runs every command without Qt
#   ravel-tool-gui_<version>_amd64.deb   the window program, desktop entry and icon
#   ravel_tool-<version>-win64.zip       ravel_tool.exe and .com, the example library, a README
#   ravel_tool-<version>-win64-setup.exe per-user installer (NSIS)
# The presets are pkg (build-pkg/) and pkg-win (build-pkg-win/), or with
#   scripts/package.sh --presets LINUX_PRESET WINDOWS_PRESET
# others (test.sh packages the very programs it has tested: plain windows),
# or only the zip and the installer with
#   scripts/package.sh --windows WINDOWS_PRESET
# What goes into each package is in cmake/Install.cmake and cmake/Package.cmake.
set -eu
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
linux_preset=pkg
windows_preset=pkg-win
usage="usage: $0 [--presets LINUX_PRESET WINDOWS_PRESET | --windows WINDOWS_PRESET]"
case "${1:-}" in
--presets)
    [ $# -eq 3 ] || { echo "$usage" >&2; exit 2; }
    linux_preset=$2
    windows_preset=$3
    ;;
--windows)
    [ $# -eq 2 ] || { echo "$usage" >&2; exit 2; }
    linux_preset=""
    windows_preset=$2
    ;;
"")
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
start=$(date +%s)
step() { echo "== package: $1 ($(($(date +%s) - start)) s so far)"; }

./scripts/install-deps.sh --package
version=$(sed -n 's/^project(ravel_tool VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version found in CMakeLists.txt" >&2; exit 1; }
mkdir -p dist

# Configures and builds a preset's tree, runs cpack there (the package
# preset of the same name) and copies the named files to dist/.
package() { # preset files...
    preset=$1
    shift
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    out=$(mktemp -d "${TMPDIR:-/tmp}/ravel_cpack.XXXXXX")
    cpack --preset "$preset" -B "$out" >"$out.log" 2>&1 || { cat "$out.log" >&2; rm -rf "$out" "$out.log"; exit 1; }
    for f in "$@"; do
        if [ ! -f "$out/$f" ]; then
            echo "package.sh: cpack made no $f:" >&2
            cat "$out.log" >&2
            rm -rf "$out" "$out.log"
            exit 1
        fi
        cp "$out/$f" dist/
    done
    rm -rf "$out" "$out.log"
}

if [ -n "$linux_preset" ]; then
    step "Debian packages"
    package "$linux_preset" "ravel-tool_${version}_amd64.deb" "ravel-tool-gui_${version}_amd64.deb"
fi
step "Windows zip and installer"
package "$windows_preset" "ravel_tool-${version}-win64.zip" "ravel_tool-${version}-win64-setup.exe"

step "done"
ls -l dist/
