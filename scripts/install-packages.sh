#!/usr/bin/env bash
# Installs the Debian packages named in the given lists (files of scripts/, one package a
# line, # for comments) that are not installed yet; nothing to do costs a dpkg query each.
# Usage: scripts/install-packages.sh packages.txt [packages-test.txt ...]
# Writes only to stderr.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

missing=()
for list in "$@"; do
  while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done < "$here/$list"
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "tezmora: installing Debian packages: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >&2
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
