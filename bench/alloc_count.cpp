// Counts heap allocations per call of the engine's operations and compares
// them with what each result owns. malloc and its relatives are replaced for
// the whole process (the glibc way: same names, forwarding to glibc's own
// allocator), so allocations inside ICU and behind operator new count too.
// Exits 1 when an operation allocates more than its result owns, ICU's own
// allocations during a check's conversion aside.
#include <unicode/uidna.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_names.h"
#include "checker.h"
#include "generated.h"
#include "icu_reference.h"
#include "public_suffix.h"
#include "registry.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* pointer);
}

namespace {
std::atomic<std::uint64_t> allocation_count{0};

void* counted(void* pointer) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  return pointer;
}

bool valid_alignment(std::size_t alignment) {
  return alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment % sizeof(void*) == 0;
}
}  // namespace

extern "C" {
void* malloc(std::size_t size) noexcept { return counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) noexcept { return counted(__libc_calloc(count, size)); }
void* realloc(void* pointer, std::size_t size) noexcept { return counted(__libc_realloc(pointer, size)); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  return counted(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  return counted(__libc_memalign(alignment, size));
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (!valid_alignment(alignment)) return EINVAL;
  void* pointer = counted(__libc_memalign(alignment, size));
  if (pointer == nullptr) return ENOMEM;
  *out = pointer;
  return 0;
}
void* valloc(std::size_t size) noexcept { return counted(__libc_valloc(size)); }
void* pvalloc(std::size_t size) noexcept { return counted(__libc_pvalloc(size)); }
void free(void* pointer) noexcept { __libc_free(pointer); }
}

namespace native::bench {
namespace {

bool owns_heap_text(const std::string& text) { return text.capacity() > std::string().capacity(); }

std::uint64_t heap_blocks_of(const CheckResult& result) { return result.reasons.on_heap() ? 1 : 0; }

std::uint64_t heap_blocks_of(const std::optional<std::string>& message) {
  return message && owns_heap_text(*message) ? 1 : 0;
}

// One row: an operation run once, returning the number of heap blocks its
// result owns (what it may allocate at most).
struct Operation {
  std::string label;
  std::function<std::uint64_t()> run;
  // A check converts non-ASCII names with ICU, which allocates on its own;
  // this is the name to count that conversion on, empty for other rows.
  std::string_view converted_name;
};

struct Count {
  double per_call;
  std::uint64_t result_owns;
};

Count count_allocations(const std::function<std::uint64_t()>& run) {
  run();  // first call: lazy set-up of ICU and of static state is not per call
  constexpr std::uint64_t kCalls = 1000;
  std::uint64_t result_owns = 0;
  const std::uint64_t before = allocation_count.load(std::memory_order_relaxed);
  for (std::uint64_t call = 0; call < kCalls; ++call) result_owns = run();
  const std::uint64_t after = allocation_count.load(std::memory_order_relaxed);
  return {static_cast<double>(after - before) / kCalls, result_owns};
}

template <class Result>
std::function<std::uint64_t()> allocation_free(Result (*operation)(std::string_view), std::string_view argument) {
  return [operation, argument] {
    volatile bool found = static_cast<bool>(operation(argument));
    (void)found;
    return std::uint64_t{0};
  };
}

const Registry registry;

std::size_t suffix_length(std::string_view name) { return public_suffix_length(name); }
const TldRule* table_find(std::string_view key) { return TLD_RULES.find(key); }
const TldRule* suffix_lookup(std::string_view tld) { return registry.tld_info(tld); }

std::vector<Operation> operations() {
  std::vector<Operation> list;
  for (std::string_view name : kMatcherNames) {
    list.push_back({"validate_ascii_domain(" + std::string(name) + ")",
                    [name] { return heap_blocks_of(validate_ascii_domain(name)); }, {}});
  }
  const std::string_view bad_name = kCheckNames[std::size(kCheckNames) - 1].text;
  list.push_back({"validate_ascii_domain(long_invalid)",
                  [bad_name] { return heap_blocks_of(validate_ascii_domain(bad_name)); }, {}});
  for (std::string_view name : kMatcherNames) {
    list.push_back({"public_suffix_length(" + std::string(name) + ")", allocation_free(suffix_length, name), {}});
  }
  list.push_back({"TLD_RULES.find(co.uk)", allocation_free(table_find, "co.uk"), {}});
  list.push_back({"Registry::tld_info(co.uk)", allocation_free(suffix_lookup, "co.uk"), {}});
  for (const BenchName& name : kCheckNames) {
    list.push_back({"Registry::check(" + std::string(name.label) + ")",
                    [text = name.text] { return heap_blocks_of(registry.check(text)); }, name.text});
  }
  return list;
}

double icu_allocations(std::string_view name) {
  static const IcuToAscii icu;
  return count_allocations([name] {
           char out[1024];
           volatile std::int32_t length = icu.convert(name, out, sizeof out);
           (void)length;
           return std::uint64_t{0};
         }).per_call;
}

int run() {
  std::printf("%-44s %12s %12s %12s  %s\n", "operation", "allocs/call", "result owns", "inside ICU", "verdict");
  bool all_met = true;
  for (const Operation& operation : operations()) {
    const Count count = count_allocations(operation.run);
    const double icu = operation.converted_name.empty() ? 0 : icu_allocations(operation.converted_name);
    const double excess = count.per_call - static_cast<double>(count.result_owns);
    const char* verdict = excess <= 0 ? "ok" : excess <= icu ? "ICU's own only" : "MISSED";
    if (excess > icu) all_met = false;
    std::printf("%-44s %12.2f %12llu %12.2f  %s\n", operation.label.c_str(), count.per_call,
                static_cast<unsigned long long>(count.result_owns), icu, verdict);
  }
  std::printf("no allocation beyond what the result owns and ICU's own conversion: %s\n",
              all_met ? "met" : "MISSED");
  return all_met ? 0 : 1;
}

}  // namespace
}  // namespace native::bench

int main() { return native::bench::run(); }
