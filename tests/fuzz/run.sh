#!/usr/bin/env bash
# Builds the check's libFuzzer targets with ASan and UBSan (clang) and runs
# each for a bounded time: fuzz_check over any bytes, fuzz_long_names over
# names built by repetition or drawn from small alphabets. Usage:
# tests/fuzz/run.sh [seconds]  (default 60 each).
# Exits non-zero when the fuzzer finds a crash, a broken invariant, a leak or
# a hang; the input that did it is left in the build folder.
set -euo pipefail

seconds=${1:-60}
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
build=${NATIVE_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}

cmake -S "$ROOT" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DNATIVE_SANITIZE=address,undefined \
  -DNATIVE_BUILD_FUZZERS=ON \
  -DNATIVE_BUILD_PYTHON=OFF \
  -DNATIVE_WARNINGS_AS_ERRORS="${NATIVE_WARNINGS_AS_ERRORS:-OFF}" \
  "$PSL_CMAKE_ARG" \
  -DPython3_EXECUTABLE="$(pick_python)" >/dev/null
cmake --build "$build" --target fuzz_check fuzz_long_names -j "$JOBS"

# Seeds are copied so that what the fuzzer learns stays out of the checkout.
run_target() {
  local target=$1 seeds=$2 max_len=$3
  local corpus=$build/fuzz-corpus/$target
  mkdir -p "$corpus" "$build/fuzz-artifacts"
  cp -n "$ROOT"/tests/fuzz/"$seeds"/* "$corpus"/
  "$build/tests/fuzz/$target" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-"
}

run_target fuzz_check corpus 8192
run_target fuzz_long_names corpus_long 256
