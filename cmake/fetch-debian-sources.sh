#!/usr/bin/env bash
# Makes sure the sources every build (desktop, Android, web) compiles in are
# unpacked in build/third_party/: pugixml (the XML parser) and zlib (inflate,
# for the PNG decoder). Debian ships their headers and libraries built for
# this machine only; their sources come from Debian's source packages,
# fetched by apt-get and checked by apt against the signed Sources index of
# this machine's own Debian archive.
#
#   cmake/fetch-debian-sources.sh [THIRD_PARTY_DIR]   (default: build/third_party)
#
# Nothing happens when the sources are there already. Otherwise apt-get runs
# with a state folder of its own (no root needed, nothing of the system's apt
# state touched) and a deb-src entry for each deb entry configured in
# /etc/apt/sources.list and /etc/apt/sources.list.d/; each package's orig
# tarball is unpacked into THIRD_PARTY_DIR/PACKAGE-VERSION/, and
# THIRD_PARTY_DIR/PACKAGE points at it. The newest version of the index comes
# first; when the archive cannot serve it (a mirror without the security
# pool), the next one is tried. Exit status 0 when every source is there, 1
# when one could not be fetched (the message says what to do instead).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
third_party="${1:-$(dirname "$here")/build/third_party}"

# package  file that shows its source is whole  configure option naming another copy  oldest version
packages=(
    "pugixml src/pugixml.cpp WB_PUGIXML_SOURCE_DIR 1.13"
    "zlib inflate.c WB_ZLIB_SOURCE_DIR 1.2.11"
)

missing=()
for entry in "${packages[@]}"; do
    read -r package marker _ _ <<<"$entry"
    [[ -f $third_party/$package/$marker ]] || missing+=("$entry")
done
((${#missing[@]} == 0)) && exit 0

# What to do when a source cannot be fetched: ENTRY (one line of packages), REASON.
explain() {
    local package marker option oldest
    read -r package marker option oldest <<<"$1"
    echo "error: the source of $package could not be fetched: $2" >&2
    echo "  It comes from Debian's source package (needs Debian's archive, as for apt-get):" >&2
    echo "    bash cmake/fetch-debian-sources.sh" >&2
    echo "  or unpack $package's source ($oldest or later) yourself and configure with" >&2
    echo "    -D$option=/path/to/$package   (the folder holding $marker)" >&2
}
fail() { explain "$entry" "$1"; exit 1; }
fail_all() {
    local one
    for one in "${missing[@]}"; do explain "$one" "$1"; done
    exit 1
}
command -v apt-get >/dev/null || fail_all "no apt-get on this machine"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sources" "$work/lists/partial" "$work/cache/archives/partial"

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
    fail_all "no Debian archive is configured in /etc/apt/sources.list or /etc/apt/sources.list.d/"
fi

apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources"
             -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
             -o Debug::NoLocking=1 -o "APT::Sandbox::User=$(id -un)")
echo "fetching the source index of Debian's archive ..." >&2
apt-get -q "${apt_private[@]}" update </dev/null >"$work/update.log" 2>&1 ||
    { tail -n 5 "$work/update.log" >&2; fail_all "apt-get update of the source index failed"; }

for entry in "${missing[@]}"; do
    read -r package marker option oldest <<<"$entry"
    echo "fetching $package's source from Debian's source package ..." >&2
    # Every version the index knows, newest first.
    mapfile -t versions < <(apt-cache "${apt_private[@]}" showsrc "$package" 2>/dev/null |
        sed -n 's/^Version: //p' | sort -u -V -r)
    ((${#versions[@]} > 0)) || fail "the source index has no package $package"
    download=""
    for version in "${versions[@]}"; do
        download="$work/download-$package"
        rm -rf "$download" && mkdir -p "$download"
        if (cd "$download" && apt-get -q "${apt_private[@]}" source --download-only "$package=$version" </dev/null) \
            >"$work/source.log" 2>&1; then
            break
        fi
        echo "  $package $version could not be downloaded; trying an older one" >&2
        download=""
    done
    [[ -n $download ]] || { tail -n 5 "$work/source.log" >&2; fail "apt-get source $package failed"; }

    tarballs=("$download/${package}"_*.orig.tar.*)
    [[ -f ${tarballs[0]} ]] || fail "the source package holds no orig tarball"
    tarball=${tarballs[0]}
    upstream=$(basename "$tarball")
    upstream=${upstream#"${package}"_}
    upstream=${upstream%%.orig.tar.*}
    debian_version=$(sed -n 's/^Version: //p' "$download/${package}"_*.dsc | head -n 1)

    unpack="$work/unpack-$package"
    mkdir -p "$unpack"
    tar -xf "$tarball" -C "$unpack" --no-same-owner
    folder="$package-$upstream"
    [[ -f $unpack/$folder/$marker ]] || fail "the tarball has no $folder/$marker"
    {
        echo "$package $upstream, from Debian's source package $package $debian_version"
        echo "(apt-get source, checked against the signed Sources index)"
        echo "sha256 $(sha256sum "$tarball" | cut -d' ' -f1)  $(basename "$tarball")"
    } >"$unpack/$folder/FETCHED.txt"

    mkdir -p "$third_party"
    rm -rf "${third_party:?}/$folder"
    mv "$unpack/$folder" "$third_party/$folder"
    ln -sfn "$folder" "$third_party/$package"
    echo "$package $upstream unpacked in $third_party/$folder" >&2
done
