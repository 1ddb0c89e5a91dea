#!/usr/bin/env bash
# Fails on a misspelling in what people read: the program's texts and comments, the docs and
# the help pages. Words that are right here but look wrong to codespell (DXCC prefixes,
# origin codes, database terms) are listed, in lower case, in .codespell-ignore.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
if ! command -v codespell >/dev/null; then
  echo "check-spelling: codespell is missing (Debian package codespell)" >&2
  exit 2
fi
if ! codespell --ignore-words .codespell-ignore src docs data/Help README.md CONTRIBUTING.md; then
  echo "check-spelling: mend the words above, or accept a right one in .codespell-ignore" >&2
  exit 1
fi
echo "check-spelling: no misspellings"
