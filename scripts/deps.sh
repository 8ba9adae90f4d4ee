#!/usr/bin/env bash
# Installs the Debian packages quorvale needs when they are missing (as root, or through sudo
# without a password); otherwise prints the exact command to run. --test adds what the tests use.
set -euo pipefail

# dpkg-dev: dpkg-shlibdeps, which works out the Debian package's dependencies (cpack -G DEB).
packages=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libbenchmark-dev libpulse-dev
          libcsv-dev nlohmann-json3-dev libsimdjson-dev libcli11-dev libssl-dev dpkg-dev python3-dev pybind11-dev
          python3-pybind11 python3-numpy python3-pandas)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(tmux locales clang libclang-rt-14-dev cups cups-client cups-bsd printer-driver-cups-pdf
             poppler-utils pulseaudio pulseaudio-utils sox python3 strace man-db zsh time
             python3-pytest python3-dask python3-distributed)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  apt=(apt-get)
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  apt=(sudo apt-get)
else
  echo "quorvale needs these Debian packages; install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq >/dev/null
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
