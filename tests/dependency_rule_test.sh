#!/usr/bin/env bash
# The dependency-rule check on a small fixture tree: every breach is reported
# with its file and line, allowed includes are not, and a clean tree passes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
check=$here/dependency_rule.sh
source "$here/line_fixture.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/Classes "$tree"/engine/base/posix "$tree"/engine/render/software "$tree"/engine/audio/sdl "$tree"/platform/desktop \
         "$tree"/engine/render/gles2 "$tree"/platform/driver
touch "$tree"/engine/engine.h "$tree"/engine/base/Log.h "$tree"/engine/render/software/SoftwareRenderer.h \
      "$tree"/engine/render/gles2/Gles2Renderer.h \
      "$tree"/Classes/Game.h "$tree"/platform/desktop/Host.h "$tree"/platform/driver/Runner.h

# file | include line | expected: "ok" or the start of the reason
cases=(
  "Classes/A.cpp|#include <vector>|ok"
  "Classes/A.cpp|#include \"engine/engine.h\"|ok"
  "Classes/A.cpp|#include \"Game.h\"|ok"
  "Classes/A.cpp|#include <SDL.h>|the game includes <SDL.h>"
  "Classes/A.cpp|#include <nlohmann/json.hpp>|the game includes <nlohmann/json.hpp>"
  "Classes/A.cpp|#include \"engine/render/software/SoftwareRenderer.h\"|includes the engine backend header"
  "Classes/A.cpp|#include \"../platform/desktop/Host.h\"|the game includes platform/desktop/Host.h"
  "engine/base/B.cpp|#include <cstdint>|ok"
  "engine/base/B.cpp|#include <pugixml.hpp>|ok"
  "engine/base/B.cpp|#include \"base/Log.h\"|ok"
  "engine/base/B.cpp|  #  include <png.h>|the engine core includes <png.h>"
  "engine/base/B.cpp|#include <jni.h>|the engine core includes <jni.h>"
  "engine/base/B.cpp|#include <pixman.h>|the engine core includes <pixman.h>"
  "engine/base/B.cpp|#include \"render/software/SoftwareRenderer.h\"|includes the engine backend header"
  "engine/base/B.cpp|#include \"Classes/Game.h\"|the engine core includes Classes/Game.h"
  "engine/base/B.cpp|#include \"Nowhere.h\"|includes \"Nowhere.h\", which is no file"
  "engine/render/software/C.cpp|#include <pixman.h>|ok"
  "engine/audio/sdl/D.cpp|#include <SDL_mixer.h>|ok"
  "engine/render/gles2/E.cpp|#include <GLES2/gl2.h>|ok"
  "engine/base/B.cpp|#include <GLES2/gl2.h>|the engine core includes <GLES2/gl2.h>"
  "engine/base/B.cpp|#include \"render/gles2/Gles2Renderer.h\"|includes the engine backend header"
  "engine/base/posix/E.cpp|#include <unistd.h>|ok"
  "platform/driver/F.cpp|#include \"Runner.h\"|ok"
  "platform/driver/F.cpp|#include \"Game.h\"|ok"
  "platform/driver/F.cpp|#include \"engine/engine.h\"|ok"
  "platform/driver/F.cpp|#include <nlohmann/json.hpp>|ok"
  "platform/driver/F.cpp|#include \"../desktop/Host.h\"|the driver includes platform/desktop/Host.h"
  "platform/driver/F.cpp|#include <emscripten.h>|the driver includes <emscripten.h>"
  "platform/driver/F.cpp|#include \"render/gles2/Gles2Renderer.h\"|includes the engine backend header"
  "engine/base/B.cpp|#include <unistd.h>|the engine core includes <unistd.h>"
  "engine/render/png/G.cpp|#include <zlib.h>|ok"
  "engine/render/gles2/E.cpp|#include <zlib.h>|includes zlib: only the PNG decoder"
  "platform/desktop/H.cpp|  # include \"zconf.h\"|includes zlib: only the PNG decoder"
  "engine/base/B.cpp|#include <zlib.h>|the engine core includes <zlib.h>"
)

fixture_write "$tree" "${cases[@]}"
output=$("$check" "$tree")
fixture_expect_reports "$output" $?

# The same tree without its breaching lines passes.
for file in Classes/A.cpp engine/base/B.cpp platform/driver/F.cpp engine/render/gles2/E.cpp platform/desktop/H.cpp; do
    grep -viE 'sdl|software|pixman|nlohmann|png|jni|gles|unistd|platform|desktop|emscripten|Nowhere|Classes/Game|zlib|zconf' "$tree/$file" >"$tree/$file.clean"
    mv "$tree/$file.clean" "$tree/$file"
done
clean=$("$check" "$tree")
status=$?
if [[ $status -ne 0 ]]; then
    echo "FAIL: a clean tree fails (status $status):"; echo "$clean"; fixture_failed=1
fi

if ((fixture_failed)); then
    echo "--- checker output on the fixture ---"; echo "$output"
    exit 1
fi
echo "dependency rule check: every breach of the fixture found, the clean tree passes"
