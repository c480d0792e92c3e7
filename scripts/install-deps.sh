#!/bin/sh
# Installs the Debian 12 packages that building, testing and running need, plus
# any package named on the command line. Uses sudo only when not root.
set -eu

PACKAGES="build-essential cmake clang clang-format qtbase5-dev qtdeclarative5-dev qml-module-qtquick2
  qml-module-qtquick-window2 qml-module-qtquick-layouts qml-module-qtquick-controls qml-module-qttest
  libtinyxml-dev rapidjson-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  libgl1-mesa-dri libssl-dev fonts-wqy-microhei python3 libenet-dev"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    env DEBIAN_FRONTEND=noninteractive "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo env DEBIAN_FRONTEND=noninteractive "$@"
  else
    echo "install-deps: installing packages needs root, and sudo is not installed" >&2
    exit 1
  fi
}

# A fresh machine may have no package lists yet: fetch them and try once more.
# shellcheck disable=SC2086
if ! as_root apt-get install -y $PACKAGES "$@"; then
  as_root apt-get update
  as_root apt-get install -y $PACKAGES "$@"
fi
