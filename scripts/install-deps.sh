#!/usr/bin/env bash
# Installs every Debian package that building, running and testing ORVO need.
# Quick and silent when everything is already there.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkgconf ccache
    qt6-base-dev qt6-multimedia-dev qt6-svg-dev qtkeychain-qt6-dev libgl-dev
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libx11-dev libxi-dev libxext-dev libxcb-shm0-dev libxcb-shape0-dev
    # runtime: sound, fonts, symbols
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-tools
    fonts-noto-core fonts-noto-color-emoji fonts-material-design-icons-iconfont python3
    # headless test session
    dbus xvfb xauth x11-utils xdotool imagemagick openbox xcompmgr trayer
    gnome-keyring libsecret-1-0 pulseaudio pulseaudio-utils ffmpeg mutter xwayland
    # fuzzing (make fuzz)
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
