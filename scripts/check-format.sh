#!/usr/bin/env bash
# Fails, naming the files, when clang-format would change any C++ file of the tree.
# Usage: scripts/check-format.sh          check only
#        scripts/check-format.sh --fix    rewrite the files that differ
# The style is .clang-format at the root, read by the clang-format of Debian 12's default
# package (version 14); other versions lay some lines out differently, so they are refused.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
clang_format=${CLANG_FORMAT:-clang-format}

version=$("$clang_format" --version 2>/dev/null) || version="not there"
if [[ $version != *"version 14."* ]]; then
  echo "check-format: $clang_format is \"$version\"; the style is checked with version 14" \
       "(Debian 12's clang-format package). Set CLANG_FORMAT to a clang-format 14." >&2
  exit 2
fi

# The sources of the program, its tests, benchmarks and tools; build trees are not sources.
list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- src tests bench fuzz cmake data
  else
    find src tests bench fuzz cmake data -type f
  fi | grep -E '\.(cpp|h)$' | while read -r f; do [ -f "$f" ] && echo "$f"; done
}

mapfile -t files < <(list_files)
if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "${JOBS:-$(nproc)}" -n 16 "$clang_format" -i
  exit 0
fi

# Each file on its own, in parallel; a file is listed when clang-format would change it.
mapfile -t differing < <(printf '%s\0' "${files[@]}" | xargs -0 -P "${JOBS:-$(nproc)}" -I{} \
  sh -c '"$1" --dry-run -Werror "$2" >/dev/null 2>&1 || echo "$2"' sh "$clang_format" {} | sort)
if [ ${#differing[@]} -gt 0 ]; then
  echo "check-format: clang-format would change ${#differing[@]} of ${#files[@]} files:" >&2
  printf '  %s\n' "${differing[@]}" >&2
  echo "Run scripts/check-format.sh --fix (or clang-format -i on those files)." >&2
  exit 1
fi
echo "check-format: ${#files[@]} files as clang-format lays them out"
