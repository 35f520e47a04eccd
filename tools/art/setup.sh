#!/usr/bin/env bash
# Installs what regenerating the models needs: Debian's Blender and the numpy its
# glTF exporter imports. Only artists and the art check need these; playing and
# building the game do not. Runs as root, or through sudo otherwise.
set -euo pipefail
packages=(blender python3-numpy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "art setup: all packages present"; exit 0; }
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
