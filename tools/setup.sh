#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing.
# Safe to run again. Runs apt-get directly as root, through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libbullet-dev libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-dev libstb-dev
  libharfbuzz-dev libfribidi-dev libfreetype-dev fonts-noto-core fonts-farsiweb
  libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev nlohmann-json3-dev libssl-dev
  libhiredis-dev redis-server
  libgtest-dev libgmock-dev libbenchmark-dev xvfb ccache
  clang libclang-rt-14-dev python3 ninja-build lld
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
else
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
