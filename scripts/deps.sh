#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Orvane need.
# This is the single list; it installs only what is missing, so a second run is quick.
set -euo pipefail

PACKAGES=(
  # toolchain
  # (binutils, from build-essential, brings gold for the g++ tree; lld links the clang trees;
  # util-linux's taskset pins the one-core stage)
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld util-linux
  # libraries
  libssl-dev rapidjson-dev libcurl4-openssl-dev libzip-dev libstb-dev libboost-dev
  liblua5.4-dev libprotobuf-dev libprotoc-dev protobuf-compiler
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libvorbis-dev
  # fonts (Latin and CJK) for the loading screen and the demo; a display server for the window test
  fonts-dejavu-core fonts-wqy-microhei xvfb xauth
  # test servers and benchmark peers
  libcpp-httplib-dev curl nginx
  # content tool (optional Lua precompile); the JSON benchmark's peer
  lua5.4 lua-cjson
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the demo's art and sound scripts (standard library only) and their test
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
