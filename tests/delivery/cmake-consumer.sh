#!/bin/sh
# Builds the firmware project tests/consumer against an installed ravel-tool
# package, with Ninja and with Makefiles: while its driver library is out of
# date the build fails with the message of `generate --check`; the
# generate target brings it up to date and the build passes; a change of
# the configuration after that fails the next build, without configuring
# again (the check runs on every build).
#   tests/delivery/cmake-consumer.sh EXECUTABLE WORK [cmake configure options...]
# EXECUTABLE is the ravel_tool the package should be found with (the test
# fails when find_package finds another); WORK an empty scratch folder.
set -eu
exe=$1
work=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
failures=0
fail() { echo "cmake-consumer: FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "cmake-consumer: ok: $*"; }

# build DIR WANT_STATUS TEXT [cmake --build options]: the build ends with
# WANT_STATUS (0, or anything else for "fails") and its output holds TEXT.
build() {
    dir=$1 want=$2 text=$3
    shift 3
    rc=0
    cmake --build "$dir/build" "$@" >"$dir/out" 2>&1 || rc=$?
    if { [ "$want" -eq 0 ] && [ "$rc" -ne 0 ]; } || { [ "$want" -ne 0 ] && [ "$rc" -eq 0 ]; }; then
        fail "$generator: cmake --build $*: status $rc:"
        sed 's/^/    /' "$dir/out"
        return 1
    fi
    if ! grep -qF -- "$text" "$dir/out"; then
        fail "$generator: cmake --build $*: no \"$text\" in:"
        sed 's/^/    /' "$dir/out"
        return 1
    fi
    return 0
}

for generator in Ninja "Unix Makefiles"; do
    dir=$work/$(echo "$generator" | tr -d ' ')
    mkdir -p "$dir"
    cp "$source_dir/tests/consumer/CMakeLists.txt" "$source_dir/tests/consumer/ravel_tool.ini" "$dir/"
    cp -R "$source_dir/examples/driver" "$dir/driver"
    if ! cmake -S "$dir" -B "$dir/build" -G "$generator" "$@" >"$dir/out" 2>&1; then
        fail "$generator: the consumer project does not configure:"
        sed 's/^/    /' "$dir/out"
        continue
    fi
    found=$(sed -n 's/^-- ravel_tool [0-9.]*: //p' "$dir/out")
    if [ "$found" = "$exe" ]; then
        ok "$generator: find_package(ravel_tool) found $exe"
    else
        fail "$generator: find_package(ravel_tool) found \"$found\", not $exe"
    fi
    # The example library as it comes is not what the configuration makes.
    if build "$dir" 1 "would change: $dir/driver/drv.c"; then
        if [ -e "$dir/build/libdrivers.a" ]; then
            fail "$generator: out of date, the build failed but made libdrivers.a all the same"
        else
            ok "$generator: out of date, the build fails with the check's message"
        fi
    fi
    build "$dir" 0 "changed: $dir/driver/inc/drv.h" --target generate_drivers &&
        ok "$generator: the generate target rewrites the library"
    if build "$dir" 0 "up to date: $dir/driver/drv.c"; then
        if [ -f "$dir/build/libdrivers.a" ]; then
            ok "$generator: up to date, the build passes"
        else
            fail "$generator: up to date, the build passed but made no libdrivers.a"
        fi
    fi
    build "$dir" 0 "up to date: $dir/driver/drv.c" && ok "$generator: a build with nothing changed checks again"
    "$exe" --config "$dir/ravel_tool.ini" set --deselect UART >/dev/null
    build "$dir" 1 "would change: $dir/driver/inc/drv.h" &&
        ok "$generator: a changed configuration fails the next build"
done

[ "$failures" -eq 0 ] || exit 1
