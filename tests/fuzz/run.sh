#!/usr/bin/env bash
# Builds the check's libFuzzer target with ASan and UBSan (clang) and runs it
# for a bounded time. Usage: tests/fuzz/run.sh [seconds]  (default 60).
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
  "$PSL_CMAKE_ARG" \
  -DPython3_EXECUTABLE="$(pick_python)" >/dev/null
cmake --build "$build" --target fuzz_check

# Seeds are copied so that what the fuzzer learns stays out of the checkout.
corpus=$build/fuzz-corpus
mkdir -p "$corpus" "$build/fuzz-artifacts"
cp -n "$ROOT"/tests/fuzz/corpus/* "$corpus"/

"$build/tests/fuzz/fuzz_check" "$corpus" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=8192 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/"
