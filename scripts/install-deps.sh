#!/usr/bin/env bash
# Installs the Debian packages Tallyburn needs to build, run and test, when any is missing.
# Safe to run again: it does nothing when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-multimedia-dev
  qtkeychain-qt6-dev libsodium-dev libsqlite3-dev
  dbus sqlite3 curl chromium gnome-keyring
  hamradio-files libhamlib-utils
  fonts-dejavu-core xdg-utils
  xvfb openbox x11-utils xdotool wmctrl desktop-file-utils appstream
  clang-format codespell
  ngircd openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
