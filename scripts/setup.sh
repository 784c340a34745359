#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing) and builds.
# Usage: scripts/setup.sh release|asan
#   release  what running needs: packages.txt; the program, its templates and side files
#            in build/release, quietly (one progress line; the log in build/release/build.log)
#   asan     what testing needs too: packages.txt and packages-test.txt; everything, tests
#            and benchmarks included, in build/asan with the sanitizers
# Writes only to stderr, so that callers keep stdout for the program itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}

case "$kind" in
  release) dir="$root/build/release"; lists=(packages.txt)
           opts=(-DCMAKE_BUILD_TYPE=Release) ;;
  asan)    dir="$root/build/asan"; lists=(packages.txt packages-test.txt)
           opts=(-DCMAKE_BUILD_TYPE=Debug -DTEZMORA_SANITIZE=ON) ;;
  *) echo "usage: $0 release|asan" >&2; exit 2 ;;
esac

"$root/scripts/install-packages.sh" "${lists[@]}"

jobs=$(nproc 2>/dev/null || echo 2)

if [ "$kind" = asan ]; then
  # The number-format tests run under a locale whose decimal mark is a comma.
  if command -v locale >/dev/null && ! locale -a 2>/dev/null | grep -qi '^es_MX\.utf-\?8$'; then
    if [ -f /etc/locale.gen ] && [ "$(id -u)" -eq 0 ]; then
      sed -i 's/^# *es_MX.UTF-8 UTF-8/es_MX.UTF-8 UTF-8/' /etc/locale.gen
      grep -q '^es_MX.UTF-8 UTF-8' /etc/locale.gen || echo 'es_MX.UTF-8 UTF-8' >> /etc/locale.gen
      locale-gen >/dev/null 2>&1 || true
    fi
  fi
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >&2
  fi
  cmake --build "$dir" -j "$jobs" >&2
  exit 0
fi

# Running needs the program target only (it brings the templates and Catalogo.ini along).
# The build talks to build.log; an up-to-date program takes a moment to check, so only a
# build still going after two seconds is announced, in one line.  On failure the log is
# named and its first errors shown.
log="$dir/build.log"
mkdir -p "$dir"
build() {
  { [ -f "$dir/build.ninja" ] || cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}"; } &&
    cmake --build "$dir" -j "$jobs" --target tezmora
}
build > "$log" 2>&1 &
pid=$!
for _ in $(seq 20); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "tezmora: building the program in $dir (the first time takes a few minutes)..." >&2
fi
if ! wait "$pid"; then
  echo "tezmora: the build failed; the full log is $log" >&2
  grep -m 5 -E 'error|Error' "$log" >&2 || tail -n 5 "$log" >&2
  exit 1
fi
