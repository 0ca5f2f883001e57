#!/usr/bin/env bash
# Builds every libFuzzer target (clang + libc++, in build-fuzz) and runs each
# for a short, bounded time, starting from the real files of its format.
# FUZZ_SECONDS sets the time per target; TESSALOOM_FIXTURES the folder of
# real files (else the one the native build was configured with).
# Any sanitizer report, crash, slow input (over 5 s) or memory blow-up fails.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
fixtures=${TESSALOOM_FIXTURES:-$(sed -n 's/^TESSALOOM_FIXTURES:PATH=//p' build/CMakeCache.txt 2>/dev/null)}
fixtures=${fixtures:-../shared/fixtures}
if [[ ! -d $fixtures ]]; then
    echo "fuzz: no fixtures folder at $fixtures (set TESSALOOM_FIXTURES)"
    exit 1
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
    -DCMAKE_C_FLAGS=-fno-sanitize-recover=all -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=all \
    -DTESSALOOM_FUZZ=ON -DTESSALOOM_TESTS=OFF -DTESSALOOM_SHELL=OFF >/dev/null || exit 1
cmake --build build-fuzz --parallel "$(nproc)" || exit 1

# The real files each target starts from (none for the argument readers).
seeds_of() {
    case $1 in
    fuzz_csv_reader) ls "$fixtures"/csv/*.csv "$fixtures"/fit/*.csv "$fixtures"/gopro/*.csv ;;
    fuzz_fit_reader) ls "$fixtures"/fit/*.fit ;;
    fuzz_gpx_reader) ls "$fixtures"/gpx/*.gpx ;;
    fuzz_vbo_reader) ls "$fixtures"/vbo/*.vbo ;;
    fuzz_gpmf_container) ls "$fixtures"/gopro/*.mp4 ;;
    fuzz_gpmf_payload) ls "$fixtures"/gopro/*.raw ;;
    esac 2>/dev/null
}

# Longest input: more than the real files of the format.
max_len_of() {
    case $1 in
    fuzz_gpmf_container) echo $((4 * 1024 * 1024)) ;;
    *) echo $((1024 * 1024)) ;;
    esac
}

passed=0
failed=0
for target in build-fuzz/fuzz/fuzz_*; do
    [[ -x $target ]] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    mapfile -t seeds < <(seeds_of "$name")
    ((${#seeds[@]})) && cp "${seeds[@]}" "$corpus"/
    # Findings (crash-*, timeout-*) land beside the log, out of the tree.
    if "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=5 -max_len="$(max_len_of "$name")" \
        -artifact_prefix="build-fuzz/$name-" "$corpus" >"build-fuzz/$name.log" 2>&1; then
        passed=$((passed + 1))
        echo "fuzz: $name ok ($(grep -Eo '#[0-9]+' "build-fuzz/$name.log" | tail -1 | tr -d '#') runs from ${#seeds[@]} seeds)"
    else
        failed=$((failed + 1))
        echo "fuzz: $name FAILED"
        tail -40 "build-fuzz/$name.log"
    fi
    rm -rf "$corpus"
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
