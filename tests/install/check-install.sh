#!/usr/bin/env bash
# Installs the build tree into a scratch prefix as an operator would (cmake --install), checks
# that the desktop entry, the icon and the AppStream metainfo are there and valid, and that the
# installed program starts from there and finds its shipped data under the prefix.
# Usage: tests/install/check-install.sh <build dir>
set -euo pipefail
build=$1
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-install: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

fail() { echo "check-install: $*" >&2; exit 1; }
for file in bin/tallyburn \
            share/tallyburn/BandModes.txt share/tallyburn/Help/index.htm share/tallyburn/Databases/DXCC.db \
            share/tallyburn/Scripts/ClusterCommands.txt share/tallyburn/Sounds/Alert.wav \
            share/applications/org.corvalet.Tallyburn.desktop \
            share/icons/hicolor/scalable/apps/org.corvalet.Tallyburn.svg \
            share/metainfo/org.corvalet.Tallyburn.metainfo.xml; do
  [ -s "$prefix/$file" ] || fail "$file was not installed"
done
# Only shipped data under share/tallyburn: no build rules or tools.
extra=$(cd "$prefix/share/tallyburn" && find . -type f | grep -v -E '^\./(BandModes\.txt|Help/[^/]+|Databases/DXCC\.db|Scripts/[^/]+\.txt|Sounds/[^/]+\.wav)$' || true)
[ -z "$extra" ] || fail "not shipped data in share/tallyburn: $extra"

desktop-file-validate "$prefix/share/applications/org.corvalet.Tallyburn.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.corvalet.Tallyburn.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log" >&2; fail "the metainfo file is not valid"; }

# The installed program, started from the prefix with a new program folder: it copies the
# prefix's shipped data in and resolves a callsign with the DXCC database from there.
home="$work/home"
out=$(env -u TALLYBURN_DATA_DIR "$prefix/bin/tallyburn" --home "$home" --config-dir "$work/config" --lookup W1AW)
case "$out" in
  W1AW$'\t'K$'\t'*) ;;
  *) fail "the installed program did not resolve W1AW: $out" ;;
esac
for file in BandModes.txt Help/index.htm Databases/DXCC.db Scripts/ClusterCommands.txt Sounds/Alert.wav; do
  [ -s "$home/$file" ] || fail "the installed program did not copy $file into its program folder"
done
"$prefix/bin/tallyburn" --version >/dev/null
echo "check-install: the program installs and starts from $prefix"
