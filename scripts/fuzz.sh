#!/usr/bin/env bash
# Builds every libFuzzer target (clang + libc++, in build-fuzz) and runs each
# for a short, bounded time. FUZZ_SECONDS sets the time per target.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
    -DTESSALOOM_FUZZ=ON -DTESSALOOM_TESTS=OFF -DTESSALOOM_SHELL=OFF >/dev/null || exit 1
cmake --build build-fuzz --parallel "$(nproc)" || exit 1

passed=0
failed=0
for target in build-fuzz/fuzz/fuzz_*; do
    [[ -x $target ]] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    if "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 "$corpus" >"build-fuzz/$name.log" 2>&1; then
        passed=$((passed + 1))
        echo "fuzz: $name ok ($(grep -Eo '#[0-9]+' "build-fuzz/$name.log" | tail -1 | tr -d '#') runs)"
    else
        failed=$((failed + 1))
        echo "fuzz: $name FAILED"
        tail -40 "build-fuzz/$name.log"
    fi
    rm -rf "$corpus"
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
