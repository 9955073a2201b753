#!/usr/bin/env bash
# The README path check on a small fixture tree: each missing repository path
# is reported with its README and line, and nothing else is: paths that exist
# (beside the README or from the root), build output, fenced blocks and words
# that are no repository path (MIME types, device folders, URLs, options).
set -u
here=$(cd "$(dirname "$0")" && pwd)
check=$here/readme_paths.sh
source "$here/line_fixture.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/engine/render/gles2 "$tree"/platform/web "$tree"/docs
touch "$tree"/engine/render/gles2/Gles2Renderer.h "$tree"/platform/web/WebSaving.h "$tree"/platform/web/WebSaving.cpp \
      "$tree"/docs/sheet.png "$tree"/engine/Skel.h "$tree"/engine/Skel.cpp
printf '/build/\n/out/\n' >"$tree"/.gitignore

# README | line | expected: "ok" or the path reported missing
cases=(
  "README.md|The GL renderer is \`engine/render/gles2/\`.|ok"
  "README.md|It was \`engine/render/sdl/\`, now gone.|engine/render/sdl/"
  "README.md|![sheet](docs/sheet.png) and [map](docs/map.md)|docs/map.md"
  "README.md|Saving: \`platform/web/WebSaving.*\`; drawing: \`platform/web/WebGL.*\`|platform/web/WebGL.*"
  "README.md|Run \`cmake -S platform/web -B build/web-cmake\` then see \`out/contact-sheet.png\`|ok"
  "README.md|\`build/asan/whiskerbloom\` after a build|ok"
  "README.md|Sent as \`image/png\` from the app's \`assets/\` into \`~/.local/x\` or \`/save/\`|ok"
  "README.md|See <https://example.org/a/b> and \`--out DIR\` and \`engine/render/<backend>/\` at 1/60 s|ok"
  "README.md|\`\`\`|ok"
  "README.md|engine/inside/a/fence.h \`engine/inside/fence.h\`|ok"
  "README.md|\`\`\`|ok"
  "engine/README.md|Backends: \`render/gles2/\` and \`render/soft/\`.|render/soft/"
  "engine/README.md|From the root: \`platform/web/WebSaving.h\`, the pair \`Skel.h\`, \`./Skel.h/.cpp\`.|ok"
  "engine/README.md|Gone pair \`./Bone.h/.cpp\`|./Bone.h/.cpp"
)

fixture_write "$tree" "${cases[@]}"
output=$("$check" "$tree")
fixture_expect_reports "$output" $?
((fixture_failed)) && echo "$output"

# The same tree with the missing paths made: it passes.
mkdir -p "$tree"/engine/render/sdl "$tree"/engine/render/soft
touch "$tree"/docs/map.md "$tree"/platform/web/WebGL.h "$tree"/engine/Bone.h "$tree"/engine/Bone.cpp
output=$("$check" "$tree")
status=$?
if [[ $status -ne 0 ]]; then
    echo "FAIL: exit status $status on a tree whose paths all exist:"; echo "$output"; fixture_failed=1
fi

# A tree without any README is an error, not a pass.
empty=$(mktemp -d)
"$check" "$empty" >/dev/null 2>&1
status=$?
rm -rf "$empty"
if [[ $status -ne 2 ]]; then
    echo "FAIL: exit status $status on a tree without READMEs (wanted 2)"; fixture_failed=1
fi

if ((fixture_failed)); then exit 1; fi
echo "README path check: every case as expected"
