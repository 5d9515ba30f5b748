#!/usr/bin/env bash
# Prints where a build folder's time went: the longest compile and link steps of its
# last build (from ninja's .ninja_log), the compile time per folder, and the longest
# test programs of its last ctest run. Usage: scripts/timings.sh [build folder] [count]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
count=${2:-20}
log=$build/.ninja_log
tests=$build/Testing/Temporary/LastTest.log
[ -f "$log" ] || { echo "No $log: build the folder first" >&2; exit 1; }

# One line per step, the newest entry of each output: seconds, output. Steps with
# several outputs (moc, the precompiled header) count once.
steps=$(awk -F'\t' '!/^#/ { t[$4] = ($2 - $1) / 1000; h[$4] = $5 "@" $1 }
  END { for (o in t) if (!seen[h[o]]++) printf "%.1f\t%s\n", t[o], o }' "$log" | sort -rn)

echo "== Longest build steps (seconds) =="
echo "$steps" | head -n "$count"

echo
echo "== Compile time per folder (seconds, steps) =="
echo "$steps" | awk -F'\t' '$2 ~ /\.o$/ {
    d = $2; sub(/\/CMakeFiles\/.*/, "", d); s[d] += $1; n[d]++; all += $1; na++ }
  END { for (d in s) printf "%8.1f %5d  %s\n", s[d], n[d], d; printf "%8.1f %5d  (all compile steps)\n", all, na }' |
  sort -rn | head -n "$count"
echo "$steps" | awk -F'\t' '$2 !~ /\.o$/ && $2 !~ /(autogen|mocs_compilation|\.stamp|timestamp)/ { s += $1; n++ }
  END { printf "%8.1f %5d  (links and other steps)\n", s, n }'

if [ -f "$tests" ]; then
  echo
  echo "== Longest test programs of the last run (seconds) =="
  awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } /^Test time = / { printf "%.1f\t%s\n", $4, name }' "$tests" |
    sort -rn | head -n "$count"
  awk '/^Test time = / { s += $4; n++ } END { printf "%.1f\t(all %d test programs, added up)\n", s, n }' "$tests"
fi
