#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need, and the packages named as
# arguments (a developer script's own).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite qtmultimedia5-dev libqt5multimedia5-plugins
  libtinyxml-dev libsingleapplication-dev libpng-dev libxcb1-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  libgstrtspserver-1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  ffmpeg rtsp-server-perl
  xvfb xauth
  # The tests of the windows under a window manager: openbox, real clicks, the X stacking.
  openbox xdotool x11-utils
  clang libclang-rt-14-dev lld
  "$@"
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y "${missing[@]}"
