# Sourced by the fixture tests of the tree checks (dependency_rule_test.sh,
# readme_paths_test.sh): a fixture written from "file|line|expected" rows,
# and the check that a checker reported exactly the expected
# "file:line: ..." lines.
fixture_failed=0
fixture_expected=()
declare -A fixture_next_line

# fixture_write TREE ROW...: appends each row's line to TREE/file; a row
# whose expected is not "ok" expects a report starting "file:N: expected".
fixture_write() {
    local tree=$1 row file line want n
    shift
    for row in "$@"; do
        IFS='|' read -r file line want <<<"$row"
        mkdir -p "$(dirname "$tree/$file")"
        echo "$line" >>"$tree/$file"
        n=$(( ${fixture_next_line[$file]:-0} + 1 ))
        fixture_next_line[$file]=$n
        [[ $want == ok ]] || fixture_expected+=("$file:$n: $want")
    done
}

# fixture_expect_reports OUTPUT STATUS: exit status 1, every expected report
# and no other; sets fixture_failed otherwise.
fixture_expect_reports() {
    local output=$1 status=$2 e reported
    if [[ $status -ne 1 ]]; then
        echo "FAIL: exit status $status on a fixture with faults (wanted 1)"; fixture_failed=1
    fi
    for e in "${fixture_expected[@]}"; do
        grep -qF -- "$e" <<<"$output" || { echo "FAIL: not reported: $e"; fixture_failed=1; }
    done
    reported=$(grep -c '^[^ ]*:[0-9]*: ' <<<"$output")
    if [[ $reported -ne ${#fixture_expected[@]} ]]; then
        echo "FAIL: $reported reported, ${#fixture_expected[@]} expected"; fixture_failed=1
    fi
}
