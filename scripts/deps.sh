#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail
PKGS=(build-essential cmake ninja-build ccache
      # Qt; the Charts module's CMake package needs the OpenGL module's development files, which
      # qt6-charts-dev only recommends.
      qt6-base-dev qt6-charts-dev libqt6opengl6-dev
      libjpeg62-turbo-dev libgmock-dev libbenchmark-dev
      # The help file: its compiler (chmcmd) and the CHM reader its test uses.
      fp-utils libchm-bin
      # Help opens the help file with the desktop's program for .chm files: the viewer, and
      # xdg-open with the file-type probe it needs outside a desktop environment.
      xchm xdg-utils file
      # The program without a display, and a font for the windows and the tests.
      xvfb xauth fonts-dejavu-core
      # The window-manager test: a window manager, and X's test extension to click and type as a
      # user does.
      openbox libx11-dev libxtst-dev
      # A network drive in tests: a folder served through FUSE with a delay per call.
      fuse3 python3-fusepy
      # A real SMB share in tests and the saving bench: Samba's server in a network namespace
      # (its loopback brought up by ip), an SMB client that mounts through FUSE, and a second
      # client that holds a file open as a Windows program does.
      samba smbnetfs python3-samba iproute2
      # A German-speaking user's locale in tests: the definitions localedef builds it from.
      locales
      # A screen reader's ears in tests: a session bus, the accessibility bus started on it, and
      # the bus's Python client that Orca listens with.
      dbus-daemon at-spi2-core python3-pyatspi
      # The screen reader itself, run with speech off: what it would say is read from its log.
      orca)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
