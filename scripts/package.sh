#!/bin/sh
# Builds Release trees (tests off: only the programs)
# and writes the packages to dist/:
#   ravel-tool_<version>_amd64.deb       the executable; runs every command without Qt
#   ravel-tool-gui_<version>_amd64.deb   the window program, desktop entry and icon
#   ravel_tool-<version>-win64.zip       ravel_tool.exe and .com, the example library, a README
#   ravel_tool-<version>-win64-setup.exe per-user installer (NSIS)
# The trees are build-pkg/ (Linux) and build-pkg-win/ (mingw-w64), or with
#   scripts/package.sh --trees LINUX_TREE WINDOWS_TREE
# trees configured by scripts/configure-package-tree.sh elsewhere (test.sh
# packages the very programs it has tested), or only the zip and the
# installer from a Windows tree with
#   scripts/package.sh --windows WINDOWS_TREE
set -eu
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
linux_tree=build-pkg
windows_tree=build-pkg-win
usage="usage: $0 [--trees LINUX_TREE WINDOWS_TREE | --windows WINDOWS_TREE]"
case "${1:-}" in
--trees)
    [ $# -eq 3 ] || { echo "$usage" >&2; exit 2; }
    linux_tree=$2
    windows_tree=$3
    ;;
--windows)
    [ $# -eq 2 ] || { echo "$usage" >&2; exit 2; }
    linux_tree=""
    windows_tree=$2
    ;;
"")
    ;;
*)
    echo "$usage" >&2
    exit 2
    ;;
esac
if [ $# -gt 0 ]; then
    for tree in $linux_tree "$windows_tree"; do
        [ -f "$tree/build.ninja" ] || { echo "package.sh: $tree is not a configured build tree" >&2; exit 2; }
    done
fi
# The PowerShell completion ships in the zip and the installer once it is there.
ps_completion=completion/ravel_tool.ps1
start=$(date +%s)
step() { echo "== package: $1 ($(($(date +%s) - start)) s so far)"; }

./scripts/install-deps.sh --package
version=$(sed -n 's/^project(ravel_tool VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version found in CMakeLists.txt" >&2; exit 1; }
mkdir -p dist

if [ -n "$linux_tree" ]; then
    step "Debian packages"
    ./scripts/configure-package-tree.sh linux "$linux_tree" -DRAVEL_BUILD_TESTS=OFF
    cmake --build "$linux_tree" -j2
    rm -rf "$linux_tree/packages"
    (cd "$linux_tree" && cpack -G DEB >/dev/null)
    for deb in "ravel-tool_${version}_amd64.deb" "ravel-tool-gui_${version}_amd64.deb"; do
        [ -f "$linux_tree/packages/$deb" ] || { echo "package.sh: cpack made no $deb" >&2; exit 1; }
        cp "$linux_tree/packages/$deb" dist/
    done
fi

step "Windows programs"
./scripts/configure-package-tree.sh windows "$windows_tree" -DRAVEL_BUILD_TESTS=OFF
cmake --build "$windows_tree" -j2 --target ravel_tool ravel_tool_com
stage=$windows_tree/stage
rm -rf "$stage"
name=ravel_tool-${version}-win64
mkdir -p "$stage/$name"
x86_64-w64-mingw32-strip -o "$stage/$name/ravel_tool.exe" "$windows_tree/ravel_tool.exe"
x86_64-w64-mingw32-strip -o "$stage/$name/ravel_tool.com" "$windows_tree/ravel_tool.com"
cp -R examples/driver "$stage/$name/driver"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/windows/README.txt >"$stage/$name/README.txt"
if [ -f "$ps_completion" ]; then cp "$ps_completion" "$stage/$name/ravel_tool.ps1"; fi
cp doc/list.schema.json "$stage/$name/list.schema.json"

step "Windows zip"
rm -f "dist/$name.zip"
(root=$PWD && cd "$stage" && zip -q -r -X "$root/dist/$name.zip" "$name")

step "Windows installer"
cp "$windows_tree/res/ravel_tool.ico" "$stage/$name/ravel_tool.ico"
makensis -V2 -DVERSION="$version" -DSOURCE="$PWD/$stage/$name" \
    -DOUTFILE="$PWD/dist/$name-setup.exe" packaging/windows/ravel_tool.nsi

step "done"
ls -l dist/
