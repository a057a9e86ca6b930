#!/usr/bin/env bash
# Installs the Debian packages that building and installing the plug-in need;
# with --tests, also what only the tests and benchmarks use. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libgl-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
    libxrandr-dev libxrender-dev libpng-dev libjpeg-dev lv2-dev
    libhwy-dev
)

if [ "${1:-}" = "--tests" ]; then
    packages+=(
        python3
        libgtest-dev libgmock-dev libbenchmark-dev libexpat1-dev
        xvfb xdotool imagemagick
        qemu-user
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
