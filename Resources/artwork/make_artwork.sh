#!/bin/sh
# Rebuilds every bundled picture in Resources/images/ from make_artwork.cpp.
# Needs g++, Qt 6 Gui (qt6-base-dev) and fonts-wqy-microhei.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../images"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -O1 -Wall -Wextra -fPIC -o "$work/make_artwork" "$here/make_artwork.cpp" \
    $(pkg-config --cflags --libs Qt6Gui)
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$work/make_artwork" "$out"
echo "pictures written to $(cd "$out" && pwd)"
