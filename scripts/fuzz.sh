#!/usr/bin/env bash
# Fuzzes the two readers of outside bytes (the saved state block and the preset file) with
# libFuzzer: a separate clang build in build-fuzz, with coverage and AddressSanitizer in the
# shared code and libFuzzer's driver in the two targets. Both run in parallel for
# FUZZ_SECONDS (default 600) each, starting from the seed corpus in tests/fuzz/corpus; an
# input that takes longer than FUZZ_TIMEOUT seconds (default 2) counts as a fault, so that
# a slow reader is found as surely as a crashing one;
# crashes are written to build-fuzz/artifacts-<target>/. A crash found is a fault to mend,
# and its input belongs in the seed corpus, which CI replays (FuzzReplay.* in ctest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

seconds="${FUZZ_SECONDS:-600}"
timeout="${FUZZ_TIMEOUT:-2}"
sanitizers="-g -fsanitize=fuzzer-no-link,address"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      "-DCMAKE_C_FLAGS=${sanitizers}" "-DCMAKE_CXX_FLAGS=${sanitizers}" \
      -DTAVRINE_LIBFUZZER=ON
cmake --build build-fuzz -j "${TAVRINE_JOBS:-6}" --target Tavrine_state_fuzz Tavrine_preset_file_fuzz

pids=()
for target in state preset_file; do
    mkdir -p "build-fuzz/work-${target}" "build-fuzz/artifacts-${target}"
    cp tests/fuzz/corpus/${target}/* "build-fuzz/work-${target}/"
    "build-fuzz/tests/fuzz/Tavrine_${target}_fuzz" -max_total_time="${seconds}" -max_len=8192 -timeout="${timeout}" \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts-${target}/" \
        "build-fuzz/work-${target}" > "build-fuzz/fuzz-${target}.log" 2>&1 &
    pids+=($!)
done

status=0
for pid in "${pids[@]}"; do
    wait "${pid}" || status=1
done

for target in state preset_file; do
    echo "${target}: $(grep -E '^stat::number_of_executed_units' "build-fuzz/fuzz-${target}.log" || true)"
done

exit "${status}"
