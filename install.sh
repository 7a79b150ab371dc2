#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

# clang's sanitizer runtimes name the source lines of a report through llvm-symbolizer (llvm).
packages=(
    build-essential cmake ninja-build ccache mold clang libclang-rt-14-dev llvm
    libgtest-dev libgmock-dev googletest libbenchmark-dev libbullet-dev
    zlib1g-dev libdw-dev
    libxml2-utils libpugixml-dev liblua5.4-dev
    libsdl2-dev libx11-dev libopenal-dev libcurl4-openssl-dev
    python3-pyftpdlib tinyproxy vsftpd openssl xvfb xdotool
    libgl-dev libgl1-mesa-dri
    libsndfile1-dev sox
    libstb-dev libfreetype-dev fonts-dejavu-core
    glslang-dev libspirv-cross-c-shared-dev glslang-tools spirv-cross
    imagemagick
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
