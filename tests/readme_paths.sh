#!/usr/bin/env bash
# Every repository path a README.md names exists, so a map that points at a
# moved or removed file is caught the day it happens.
#
#   tests/readme_paths.sh [REPOSITORY]     (default: the folder above this script)
#
# Every README.md under the repository is read at run time (outside the
# folders .gitignore names). What counts as a repository path:
#  - a word of inline code (`...`, outside fenced blocks) or a link or
#    picture target ([text](target));
#  - with a slash in it (a bare file name is a name, not a path);
#  - not a URL, an option, a placeholder or a pattern (<...>, $, %, {, |, =),
#    not an absolute or home path (/save/, ~/...: the machine's, not ours),
#    not a fraction (1/60);
#  - whose first folder is one of the repository: beside the README or at the
#    root (so `engine/render/sdl/` is checked, while a MIME type `image/png`,
#    the app's `assets/` or an example `kitty/a.atlas` are not ours to check).
# A path is looked for in the README's folder, then at the repository root;
# `NAME.*` means some file of that stem (`WebSaving.*`), as does a bare stem
# (`engine/audio/EffectClock`), `NAME.h/.cpp` both files. Paths under a folder .gitignore names (build/, out/) exist only after
# a build or a run: they are skipped.
# Prints every missing path as "README:line: path"; exit status 1 when there is one.
set -u
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root" || { echo "README paths: no folder '$root'" >&2; exit 2; }

# Plain entries of the top .gitignore ("/build/", "tests/web/node_modules/"), as prefixes.
ignored=()
if [[ -f .gitignore ]]; then
    while IFS= read -r entry; do
        entry=${entry%%#*}
        entry=${entry//[[:space:]]/}
        [[ -z $entry || $entry == *[\*\?\[\!]* ]] && continue
        entry=${entry#/}
        ignored+=("${entry%/}")
    done <.gitignore
fi
is_ignored() {
    local p=${1#./} prefix
    for prefix in "${ignored[@]}"; do
        [[ $p == "$prefix" || $p == "$prefix"/* ]] && return 0
    done
    return 1
}

is_path() {
    local w=$1
    [[ -z $w ]] && return 1
    [[ $w == *://* || $w == -* || $w == /* || $w == ~* ]] && return 1
    [[ $w == *[\<\>\$%\{\}\|=\"\'\`\(\)\;,]* ]] && return 1
    [[ $w =~ ^[0-9.]+/[0-9./]+$ ]] && return 1
    [[ $w == */* ]]
}

# The path's first folder is a folder of the repository (beside the README or at the root).
is_ours() {
    local dir=$1 p=${2#./} first
    # A pair NAME.h/.cpp is two files named in the README's folder or under a folder of ours.
    [[ $p =~ ^([^/]+)\.[A-Za-z0-9]+/\.[A-Za-z0-9]+$ ]] && return 0
    first=${p%%/*}
    [[ -n $first && ( -d $dir/$first || -d ./$first ) ]]
}

exists() {
    local dir=$1 p=${2#./} base stem
    p=${p%/}
    for base in "$dir" .; do
        if [[ $p == *.\* ]]; then
            stem=${p%.\*}
            compgen -G "$base/$stem.*" >/dev/null && return 0
        elif [[ $p =~ ^(.+)\.([A-Za-z0-9]+)/\.([A-Za-z0-9]+)$ ]]; then
            [[ -e $base/${BASH_REMATCH[1]}.${BASH_REMATCH[2]} && -e $base/${BASH_REMATCH[1]}.${BASH_REMATCH[3]} ]] &&
                return 0
        elif [[ -e $base/$p ]]; then
            return 0
        elif [[ ${p##*/} != *.* ]] && compgen -G "$base/$p.*" >/dev/null; then
            return 0  # a module by its stem: engine/audio/EffectClock for its .h and .cpp
        fi
    done
    return 1
}

missing=0
readmes=0
checked=0
while IFS= read -r -d '' readme; do
    readme=${readme#./}
    is_ignored "$readme" && continue
    readmes=$((readmes + 1))
    dir=$(dirname "$readme")
    number=0
    fenced=0
    while IFS= read -r line || [[ -n $line ]]; do
        number=$((number + 1))
        if [[ $line =~ ^[[:space:]]*(\`\`\`|~~~) ]]; then
            fenced=$((1 - fenced))
            continue
        fi
        ((fenced)) && continue
        spans=()
        rest=$line
        while [[ $rest =~ \`([^\`]+)\` ]]; do
            spans+=("${BASH_REMATCH[1]}")
            rest=${rest#*"${BASH_REMATCH[0]}"}
        done
        rest=$line
        while [[ $rest =~ \]\(([^\)[:space:]]+)\) ]]; do
            target=${BASH_REMATCH[1]}
            spans+=("${target%%#*}")
            rest=${rest#*"${BASH_REMATCH[0]}"}
        done
        for span in "${spans[@]}"; do
            for word in $span; do
                # Sentence marks around a word are not part of it.
                word=${word%[.:,;]}
                is_path "$word" || continue
                is_ignored "$word" && continue
                is_ours "$dir" "$word" || continue
                checked=$((checked + 1))
                exists "$dir" "$word" || {
                    echo "$readme:$number: $word"
                    missing=$((missing + 1))
                }
            done
        done
    done <"$readme"
done < <(find . -name README.md -not -path './.git/*' -print0 | sort -z)

if ((readmes == 0)); then
    echo "README paths: no README.md under $root" >&2
    exit 2
fi
if ((missing)); then
    echo "README paths: $missing path(s) named in a README do not exist (of $checked checked in $readmes READMEs)"
    exit 1
fi
echo "README paths: all $checked paths named in $readmes READMEs exist"
