#!/usr/bin/env bash
# Runs every benchmark executable of a bench build folder, one after the other.
set -euo pipefail
build=${1:-build-bench}
export QT_QPA_PLATFORM=offscreen
status=0
while IFS= read -r exe; do
  echo "== $(basename "$exe")"
  "$exe" || status=1
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
exit $status
