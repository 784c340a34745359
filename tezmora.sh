#!/usr/bin/env bash
# Builds Tezmora when needed (installing missing Debian packages) and runs it with the
# given arguments, e.g.  ./tezmora.sh xml=factura.xml pdf=factura.pdf
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" release
exec "$root/build/release/app/tezmora" "$@"
