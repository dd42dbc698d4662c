// Checks and suffix lookups from many threads at once, without any lock, give
// exactly the single-threaded answers.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "registry.h"

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 2000;

// The names mix padding, upper case, internationalised and "xn--" forms, underscores, a leading
// hyphen, the empty name, an over-long label and ill-formed bytes, so that many paths of check run
// at once.
const std::vector<std::string> kDomains = {
    "example.com",
    "  EXAMPLE.com.  ",
    "a.example.com",
    "co.uk",
    "ab.co.uk",
    "abc.co.uk",
    "example.de",
    "za.sk",
    "example.zz",
    "a.b.ck",
    "stra\xC3\x9F" "e.de",
    "\xE4\xBE\x8B\xE3\x81\x88.jp",
    "xn--zz.com",
    "\xD7\x90.\xD7\x91",
    "a_b.com",
    "-a.com",
    "",
    std::string(300, 'a'),
    std::string("a\0b.com", 7),
    "\xFF\xFE.com",
};
// Some of these may find no rule; their expected pointer is then null, and that null is what every
// thread must see too.
const std::vector<std::string> kSuffixes = {"de", " CO.UK ", "..com", "*.ck", "com.", "zz", ""};

// Only status and reasons are compared.
bool same(const native::CheckResult& a, const native::CheckResult& b) {
  return a.status == b.status && a.reasons == b.reasons;
}

TEST(Threads, ChecksAndLookupsAgreeWithOneThread) {
  const native::Registry registry;
  std::vector<native::CheckResult> expected_checks;
  // The expected answers come from the same registry object, on this one thread, before any worker
  // exists.
  for (const std::string& domain : kDomains) expected_checks.push_back(registry.check(domain));
  std::vector<const native::TldRule*> expected_rules;
  for (const std::string& suffix : kSuffixes) expected_rules.push_back(registry.tld_info(suffix));

  // Start barrier: each thread decrements the count and spins until all 16 have arrived, so the
  // work overlaps instead of running in creation order.
  std::atomic<int> waiting{kThreads};
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < kDomains.size(); ++i) {
          // Offsetting by t starts each thread on a different input: with 20 domains, thread 3
          // begins at index 3 and wraps from 19 back to 0.
          const std::size_t j = (i + t) % kDomains.size();
          if (!same(registry.check(kDomains[j]), expected_checks[j])) mismatches.fetch_add(1);
        }
        for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
          const std::size_t j = (i + t) % kSuffixes.size();
          // Pointer comparison, so a lookup must return the very same rule entry, not merely an
          // equal one.
          if (registry.tld_info(kSuffixes[j]) != expected_rules[j]) mismatches.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // A single atomic count gathers all threads' disagreements; any nonzero value means some
  // concurrent answer differed from the single-threaded one.
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
