#!/usr/bin/env bash
# Makes sure pugixml's source is unpacked in build/third_party/pugixml/, so
# that every build (desktop, Android, web) compiles the same XML parser in.
# Debian ships pugixml's headers and a shared library only; its source comes
# from Debian's source package, fetched by apt-get and checked by apt against
# the signed Sources index of this machine's own Debian archive.
#
#   cmake/fetch-pugixml-source.sh [THIRD_PARTY_DIR]   (default: build/third_party)
#
# Nothing happens when the source is there already. Otherwise apt-get runs
# with a state folder of its own (no root needed, nothing of the system's apt
# state touched) and a deb-src entry for each deb entry configured in
# /etc/apt/sources.list and /etc/apt/sources.list.d/; the orig tarball is
# unpacked into THIRD_PARTY_DIR/pugixml-VERSION/, and THIRD_PARTY_DIR/pugixml
# points at it. Exit status 0 when the source is there, 1 when it could not
# be fetched (the message says what to do instead).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
third_party="${1:-$(dirname "$here")/build/third_party}"
link="$third_party/pugixml"
[[ -f $link/src/pugixml.cpp ]] && exit 0

fail() {
    echo "error: pugixml's source could not be fetched: $*" >&2
    echo "  It comes from Debian's source package (needs Debian's archive, as for apt-get):" >&2
    echo "    bash cmake/fetch-pugixml-source.sh" >&2
    echo "  or unpack pugixml's source (1.13 or later) yourself and configure with" >&2
    echo "    -DWB_PUGIXML_SOURCE_DIR=/path/to/pugixml   (the folder holding src/pugixml.cpp)" >&2
    exit 1
}
command -v apt-get >/dev/null || fail "no apt-get on this machine"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sources" "$work/lists/partial" "$work/cache/archives/partial" "$work/download"

# deb-src twins of the machine's deb entries, in both of apt's formats.
shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
    # A stanza whose types include deb becomes a deb-src stanza.
    sed -E 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$file" >"$work/sources/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$file" >>"$work/sources/machine.list"
done
shopt -u nullglob
if ! grep -qsE '^(Types: deb-src|deb-src )' "$work"/sources/*; then
    fail "no Debian archive is configured in /etc/apt/sources.list or /etc/apt/sources.list.d/"
fi

apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources"
             -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
             -o Debug::NoLocking=1 -o "APT::Sandbox::User=$(id -un)")
echo "fetching pugixml's source from Debian's source package ..." >&2
apt-get -q "${apt_private[@]}" update </dev/null >"$work/update.log" 2>&1 ||
    { tail -n 5 "$work/update.log" >&2; fail "apt-get update of the source index failed"; }
(cd "$work/download" && apt-get -q "${apt_private[@]}" source --download-only pugixml </dev/null) \
    >"$work/source.log" 2>&1 ||
    { tail -n 5 "$work/source.log" >&2; fail "apt-get source pugixml failed"; }

tarballs=("$work"/download/pugixml_*.orig.tar.*)
[[ -f ${tarballs[0]} ]] || fail "the source package holds no orig tarball"
tarball=${tarballs[0]}
version=$(basename "$tarball")
version=${version#pugixml_}
version=${version%%.orig.tar.*}
debian_version=$(sed -n 's/^Version: //p' "$work"/download/pugixml_*.dsc | head -n 1)

mkdir -p "$work/unpack"
tar -xf "$tarball" -C "$work/unpack"
[[ -f $work/unpack/pugixml-$version/src/pugixml.cpp ]] || fail "the tarball has no pugixml-$version/src/pugixml.cpp"
{
    echo "pugixml $version, from Debian's source package pugixml $debian_version"
    echo "(apt-get source, checked against the signed Sources index)"
    echo "sha256 $(sha256sum "$tarball" | cut -d' ' -f1)  $(basename "$tarball")"
} >"$work/unpack/pugixml-$version/FETCHED.txt"

mkdir -p "$third_party"
rm -rf "$third_party/pugixml-$version"
mv "$work/unpack/pugixml-$version" "$third_party/pugixml-$version"
ln -sfn "pugixml-$version" "$link"
echo "pugixml $version unpacked in $third_party/pugixml-$version" >&2
