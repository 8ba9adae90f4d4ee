#!/usr/bin/env bash
# Only the domain takes locks and reads and writes files at positions or through mappings: no
# F_OFD_ lock, pread, pwrite or mmap anywhere else under src/ (the case store, the tools' output
# and input files and their checks all live in src/domain).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
found=$(grep -rnE '\bF_OFD_|\bpread(64)?\b|\bpwrite(64)?\b|\bmmap\b|\bflock\b|\blockf\b' "$root/src" \
  --include='*.cpp' --include='*.h' | grep -v "^$root/src/domain/" || true)
if [[ -n $found ]]; then
  echo "raw file I/O or locks outside src/domain:" >&2
  echo "$found" >&2
  exit 1
fi
echo "raw file I/O and locks only in src/domain"
