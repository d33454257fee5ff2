#!/usr/bin/env bash
# Installs what the 64-bit ARM cross build and its emulated test run need: Debian's aarch64 cross
# compiler, qemu-user, and the arm64 development packages of every library we link (multiarch, beside
# the amd64 ones). Kept apart from install-deps.sh so CI's normal install stays as quick as it was.
# Safe to run again: when all is present it only checks, then makes sure the kernel knows to run
# aarch64 programs through qemu (the tests start the game's own executables as child processes).
set -euo pipefail

# Header-only and data packages (GLM, stb's headers, JSON, fonts) are architecture-independent and
# come from install-deps.sh; these are the ones with a library per architecture.
ARM64_LIBS=(
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri
  libbullet-dev libopenal-dev
  libssl-dev libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libhiredis-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
ARM64_PACKAGES=()
for p in "${ARM64_LIBS[@]}"; do ARM64_PACKAGES+=("$p:arm64"); done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

bash "$(dirname "$0")/install-deps.sh"

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "install-arm64-deps: adding the arm64 architecture"
  $SUDO dpkg --add-architecture arm64
  $SUDO apt-get update -qq
fi

install_missing() { # packages... -> installs those not yet installed
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "install-arm64-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # --no-remove: an arm64 -dev package that cannot sit beside its amd64 twin must fail here rather
  # than take the native build's packages away.
  $SUDO apt-get install -y -qq --no-install-recommends --no-remove "${missing[@]}"
}

install_missing g++-aarch64-linux-gnu qemu-user-static

# aarch64 ELF files run through qemu; registered before the arm64 packages go in, as some of them
# run their own helpers while installing. The F flag opens the interpreter now, so it also works
# inside containers and chroots that do not have it at the same path.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  $SUDO mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
fi
if [ -e "$binfmt/register" ] && [ ! -e "$binfmt/qemu-aarch64" ]; then
  magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
  mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-aarch64:M::$magic:$mask:/usr/bin/qemu-aarch64-static:F" | $SUDO tee "$binfmt/register" >/dev/null ||
    true
fi
if [ ! -e "$binfmt/qemu-aarch64" ]; then
  echo "install-arm64-deps: warning: aarch64 programs cannot be run directly (no binfmt_misc);" \
    "tests that start the game or the service as a child process will fail" >&2
fi

install_missing "${ARM64_PACKAGES[@]}"
