#!/usr/bin/env bash
# Installs every Debian package the game, its tests, benchmarks and the companion
# service build against. Safe to run again: when all packages are present it only
# checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format ccache
  # window, input, GL context
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri
  # maths, images, fonts, models
  libglm-dev libstb-dev fonts-dejavu-core libtinygltf-dev
  # collision, audio
  libbullet-dev libopenal-dev
  # data, digest, http, service storage
  nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libhiredis-dev redis-server
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the kill test's driver
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
