// Timings of a whole check and of its steps, each beside the reference it is
// judged against: ICU's own conversion for the check, libpsl for the matcher.
#include <benchmark/benchmark.h>
#include <libpsl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_names.h"
#include "checker.h"
#include "generated.h"
#include "icu_reference.h"
#include "idna.h"
#include "public_suffix.h"
#include "registry.h"

namespace native::bench {
namespace {

// The Registry is built once before the loop, so only the calls to check are timed. DoNotOptimize
// keeps each result alive so the call cannot be dropped.
void check(benchmark::State& state, std::string_view name) {
  const Registry registry;
  for (auto _ : state) benchmark::DoNotOptimize(registry.check(name));
}

void icu_to_ascii(benchmark::State& state, std::string_view name) {
  // This object is static, so every icu_to_ascii benchmark shares one UTS #46 handle, opened on
  // the first run. When opening fails, ready() is false and each benchmark reports that error
  // instead of converting with a null handle.
  static const IcuToAscii icu;
  if (!icu.ready()) {
    state.SkipWithError("uidna_openUTS46 failed");
    return;
  }
  // Each call writes its ASCII form into this 1 KB buffer. If ICU fails, convert returns -1 and
  // the failed call is still timed. ClobberMemory makes the writes to out count as observable.
  char out[1024];
  for (auto _ : state) {
    benchmark::DoNotOptimize(icu.convert(name, out, sizeof out));
    benchmark::ClobberMemory();
  }
}

// The engine's own conversion step, shortcut for plain ASCII names included.
void engine_idna(benchmark::State& state, std::string_view name) {
  // A single buffer, made before the loop, receives every conversion, so setting it up stays
  // outside the timing.
  TextBuffer out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(idna_to_ascii(name, out));
    benchmark::ClobberMemory();
  }
}

// What the result alone costs: a copy makes the same heap blocks the check
// makes for its texts, so the rest of the check's time is its own work.
void result_copy(benchmark::State& state, std::string_view name) {
  // The check runs once, outside the loop. Each iteration then times only the copy, which gives
  // the cost of building the result's own heap blocks.
  const CheckResult result = Registry().check(name);
  for (auto _ : state) {
    CheckResult copy = result;
    benchmark::DoNotOptimize(copy);
  }
}

void suffix_length(benchmark::State& state, std::string_view name) {
  for (auto _ : state) {
    // Passing name through DoNotOptimize first stops the compiler from treating the constant name
    // as known and folding the matcher call away.
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(public_suffix_length(name));
  }
}

const psl_ctx_t* libpsl_context() {
  // The list is loaded once for the process. A failed load ends the whole run with EXIT_FAILURE
  // rather than timing calls on a null context.
  static const psl_ctx_t* const context = [] {
    psl_ctx_t* loaded = psl_load_file(NATIVE_PSL_FILE);
    if (loaded == nullptr) {
      std::fprintf(stderr, "psl_load_file(%s) failed\n", NATIVE_PSL_FILE);
      std::exit(EXIT_FAILURE);
    }
    return loaded;
  }();
  return context;
}

void libpsl_registrable_domain(benchmark::State& state, std::string_view name) {
  const psl_ctx_t* context = libpsl_context();
  // libpsl takes a NUL-terminated string, which a string_view need not be, so the name is copied
  // once here, outside the loop.
  const std::string terminated(name);
  for (auto _ : state) benchmark::DoNotOptimize(psl_registrable_domain(context, terminated.c_str()));
}

void tld_info(benchmark::State& state, std::string_view tld) {
  const Registry registry;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tld);
    benchmark::DoNotOptimize(registry.tld_info(tld));
  }
}

void table_find(benchmark::State& state, std::string_view key) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(key);
    benchmark::DoNotOptimize(TLD_RULES.find(key));
  }
}

void validate(benchmark::State& state, std::string_view name) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(validate_ascii_domain(name));
  }
}

// This runs during static initialisation, before main calls the benchmark library. Each check name
// gets four benchmarks and each matcher name gets three.
const bool registered = [] {
  for (const BenchName& name : kCheckNames) {
    benchmark::RegisterBenchmark(("check/" + std::string(name.label)).c_str(), check, name.text);
    benchmark::RegisterBenchmark(("icu_to_ascii/" + std::string(name.label)).c_str(), icu_to_ascii, name.text);
    benchmark::RegisterBenchmark(("engine_idna/" + std::string(name.label)).c_str(), engine_idna, name.text);
    benchmark::RegisterBenchmark(("result_copy/" + std::string(name.label)).c_str(), result_copy, name.text);
  }
  for (std::string_view name : kMatcherNames) {
    benchmark::RegisterBenchmark(("public_suffix_length/" + std::string(name)).c_str(), suffix_length, name);
    benchmark::RegisterBenchmark(("psl_registrable_domain/" + std::string(name)).c_str(), libpsl_registrable_domain,
                                 name);
    benchmark::RegisterBenchmark(("validate_ascii_domain/" + std::string(name)).c_str(), validate, name);
  }
  benchmark::RegisterBenchmark("tld_info/co.uk", tld_info, std::string_view("co.uk"));
  // The keys are a one-label and a two-label suffix, so the table lookup is timed for both shapes.
  for (std::string_view key : {"com", "co.uk"}) {
    benchmark::RegisterBenchmark(("TLD_RULES.find/" + std::string(key)).c_str(), table_find, key);
  }
  return true;
}();

}  // namespace
}  // namespace native::bench
