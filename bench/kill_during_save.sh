#!/usr/bin/env bash
# Kills the game with SIGKILL while it saves its settings, N times, and checks
# after each kill that UserDefault.xml is whole: it parses, and holds the key
# being written with one of the two values it takes.
#
#   bench/kill_during_save.sh [WHISKERBLOOM] [N]   (defaults: build/release/whiskerbloom, 300)
#
# The driver runs a script of host callbacks that each save the settings
# (isAdColonyAdAvailable writes true, AdColonyVideoShown false), and is
# killed at a random moment within its first second or so. Prints one line
# of counts; exit status 1 when a file was found broken.
set -u
game=${1:-build/release/whiskerbloom}
runs=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((i = 0; i < 4000; ++i)); do
    echo "host isAdColonyAdAvailable"
    echo "host AdColonyVideoShown"
done >"$work/saves.txt"
printf '<?xml version="1.0"?>\n<userDefaults><value key="isAdColonyAdAvailable">false</value></userDefaults>\n' \
    >"$work/first.xml"

whole=0 broken=0 leftovers=0
for ((run = 1; run <= runs; ++run)); do
    saves="$work/saves-$run"
    mkdir -p "$saves"
    cp "$work/first.xml" "$saves/UserDefault.xml"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --headless --script "$work/saves.txt" \
        --writable "$saves" --out "$work/out" >/dev/null 2>&1 &
    pid=$!
    sleep "0.$((RANDOM % 9 + 1))$((RANDOM % 10))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [[ -e $saves/UserDefault.xml.tmp ]] && leftovers=$((leftovers + 1))
    if python3 - "$saves/UserDefault.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
values = {v.get("key"): v.text for v in root.iter("value")}
sys.exit(0 if root.tag == "userDefaults" and values.get("isAdColonyAdAvailable") in ("true", "false") else 1)
PY
    then whole=$((whole + 1))
    else
        broken=$((broken + 1))
        echo "run $run: broken settings file:"; head -c 300 "$saves/UserDefault.xml"; echo
    fi
    rm -rf "$saves"
done
echo "kill during save: $runs kills, $whole settings files whole, $broken broken, $leftovers temporaries left (removed by the next save)"
((broken == 0))
