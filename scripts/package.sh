#!/bin/sh
# Builds Release trees (tests off: only the programs and the window module)
# and writes the packages to dist/:
#   ravel-tool_<version>_amd64.deb       the executable; runs every command without Qt
#   ravel-tool-gui_<version>_amd64.deb   the window module, desktop entry and icon
#   ravel_tool-<version>-win64.zip       ravel_tool.exe and .com, the example library, a README
#   ravel_tool-<version>-win64-setup.exe per-user installer (NSIS)
# The trees are build-pkg/ (Linux) and build-pkg-win/ (mingw-w64).
set -eu
cd "$(dirname "$0")/.."
start=$(date +%s)
step() { echo "== package: $1 ($(($(date +%s) - start)) s so far)"; }

./scripts/install-deps.sh --package
version=$(sed -n 's/^project(ravel_tool VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version found in CMakeLists.txt" >&2; exit 1; }
mkdir -p dist

step "Debian packages"
if [ ! -f build-pkg/build.ninja ]; then
    # Debian's hardening flags, all of them (bind now too).
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
        cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAVEL_BUILD_TESTS=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
fi
cmake --build build-pkg -j2
rm -rf build-pkg/packages
(cd build-pkg && cpack -G DEB >/dev/null)
for deb in "ravel-tool_${version}_amd64.deb" "ravel-tool-gui_${version}_amd64.deb"; do
    [ -f "build-pkg/packages/$deb" ] || { echo "package.sh: cpack made no $deb" >&2; exit 1; }
    cp "build-pkg/packages/$deb" dist/
done

step "Windows programs"
if [ ! -f build-pkg-win/build.ninja ]; then
    cmake -S . -B build-pkg-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DRAVEL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build build-pkg-win -j2 --target ravel_tool ravel_tool_com
stage=build-pkg-win/stage
rm -rf "$stage"
name=ravel_tool-${version}-win64
mkdir -p "$stage/$name"
x86_64-w64-mingw32-strip -o "$stage/$name/ravel_tool.exe" build-pkg-win/ravel_tool.exe
x86_64-w64-mingw32-strip -o "$stage/$name/ravel_tool.com" build-pkg-win/ravel_tool.com
cp -R examples/driver "$stage/$name/driver"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/windows/README.txt >"$stage/$name/README.txt"

step "Windows zip"
rm -f "dist/$name.zip"
(cd "$stage" && zip -q -r -X "../../dist/$name.zip" "$name")

step "Windows installer"
cp build-pkg-win/res/ravel_tool.ico "$stage/$name/ravel_tool.ico"
makensis -V2 -DVERSION="$version" -DSOURCE="$PWD/$stage/$name" \
    -DOUTFILE="$PWD/dist/$name-setup.exe" packaging/windows/ravel_tool.nsi

step "done"
ls -l dist/
