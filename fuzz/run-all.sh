#!/usr/bin/env bash
# Runs every fuzz target for a set time and sums up: executions and findings per target.
#   fuzz/run-all.sh BUILD_DIR SECONDS
# The corpus of each target grows in BUILD_DIR/corpus/<target> from one run to the next;
# it starts from fuzz/seeds/<name>, the test fixtures and ../shared/gedcom as they fit
# (<name> is the target's name without "fuzz_"). Crashing, hanging or sanitizer-reported
# inputs land in BUILD_DIR/findings/<target>/; keep each, once fixed, in
# tests/robust/fuzz-regressions/<name>/, where the test suite runs it.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build dir}
seconds=${2:-60}
summary="$build/fuzz-summary.txt"
: >"$summary"
status=0

# Extra seed folders and options per target.
seeds_for() {
    case "$1" in
        fuzz_gedcom) echo ../shared/gedcom tests/fixtures ;;
        fuzz_template) echo resources tests/fixtures ;;
        fuzz_openfile) echo tests/fixtures ;;
        *) ;;
    esac
}
options_for() {
    case "$1" in
        fuzz_openfile) echo -max_len=65536 ;;
        fuzz_gedcom) echo -max_len=65536 ;;
        fuzz_template) echo -max_len=16384 ;;
        *) echo -max_len=256 ;;
    esac
}
# Only files of the kinds a target reads go into its corpus.
pattern_for() {
    case "$1" in
        fuzz_gedcom) echo '*.ged' ;;
        fuzz_template) echo '*.rpt' ;;
        fuzz_openfile) echo '*.mdb' ;;
        *) echo '*' ;;
    esac
}

for exe in "$build"/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] || continue
    name=$(basename "$exe")
    short=${name#fuzz_}
    corpus="$build/corpus/$name"
    findings="$build/findings/$name"
    mkdir -p "$corpus" "$findings"
    [ -d "fuzz/seeds/$short" ] && cp -n fuzz/seeds/"$short"/* "$corpus"/ 2>/dev/null
    [ -d "tests/robust/fuzz-regressions/$short" ] && cp -n tests/robust/fuzz-regressions/"$short"/* "$corpus"/ 2>/dev/null
    for d in $(seeds_for "$name"); do
        [ -d "$d" ] || continue
        find "$d" -type f -name "$(pattern_for "$name")" -size -1M -print0 |
            while IFS= read -r -d '' f; do cp -n "$f" "$corpus/$(echo "$f" | tr '/' '_')"; done
    done
    log="$build/$name.log"
    echo "== $name for ${seconds}s"
    # -fork keeps going after a finding, so one run reports every fault it meets.
    "$exe" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 $(options_for "$name") \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1
    rc=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
    found=$(find "$findings" -type f | wc -l)
    line="$name: ${runs:-0} executions in ${seconds}s, $(find "$corpus" -type f | wc -l) inputs in the corpus, $found findings kept in $findings"
    echo "$line" | tee -a "$summary"
    if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
        status=1
        grep -m1 -A12 -E 'ERROR: |runtime error|broken promise|==[0-9]+==' "$log" | head -20
    fi
done
exit $status
