// Every kind of ill-formed UTF-8 that a C++ caller could pass, alone and in the
// places where trimming and dot handling look at the bytes: the check always
// ends at the conversion, and the suffix lookup finds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry.h"

namespace {

std::string byte(int value) { return std::string(1, static_cast<char>(value)); }

// Sequences that are ill-formed wherever they stand (Unicode's table of
// well-formed byte sequences, broken in each way it can be).
std::vector<std::string> ill_formed_sequences() {
  std::vector<std::string> sequences;
  for (int b = 0x80; b <= 0xBF; ++b) sequences.push_back(byte(b));  // continuation without a lead
  for (int b : {0xC0, 0xC1}) {  // overlong two-byte forms, of " " and "." among them
    for (int next : {0x80, 0xA0, 0xAE, 0xBF}) sequences.push_back(byte(b) + byte(next));
  }
  for (int b = 0xF5; b <= 0xFF; ++b) sequences.push_back(byte(b) + "\x80\x80\x80");  // no such lead
  for (int b = 0xC2; b <= 0xF4; ++b) {
    sequences.push_back(byte(b));         // lead at the end
    sequences.push_back(byte(b) + "a");   // lead before ASCII
    sequences.push_back(byte(b) + "\xC2\xA0");  // lead before a well-formed no-break space
  }
  for (int next = 0x80; next <= 0x9F; ++next) sequences.push_back(byte(0xE0) + byte(next) + "\xAE");  // overlong
  for (int next = 0xA0; next <= 0xBF; ++next) sequences.push_back(byte(0xED) + byte(next) + "\x80");  // surrogates
  for (int next = 0x80; next <= 0x8F; ++next) sequences.push_back(byte(0xF0) + byte(next) + "\x80\xAE");  // overlong
  for (int next = 0x90; next <= 0xBF; ++next) sequences.push_back(byte(0xF4) + byte(next) + "\x80\x80");  // above U+10FFFF
  for (const char* truncated : {"\xE3\x80", "\xE2\x80", "\xF0\x9F\x98", "\xF1\x80\x80", "\xF0\x9F"}) {
    sequences.push_back(truncated);  // cut short, as the ends of U+3000, U+2000 and U+1F600 would be
  }
  return sequences;
}

TEST(IllFormedUtf8, EveryCheckEndsAtTheConversion) {
  const native::Registry registry;
  const std::vector<std::string> contexts_before = {"", "a", "example.com", " ", "\xE3\x80\x80", "."};
  const std::vector<std::string> contexts_after = {"", "b.com", ".", " ", "\xC2\x85", "...", "\xE3\x80\x82"};
  for (const std::string& sequence : ill_formed_sequences()) {
    for (const std::string& before : contexts_before) {
      for (const std::string& after : contexts_after) {
        const std::string domain = before + sequence + after;
        const native::CheckResult result = registry.check(domain);
        ASSERT_EQ(result.status, native::CheckStatus::no) << testing::PrintToString(domain);
        const std::vector<std::string> reasons(result.reasons.begin(), result.reasons.end());
        ASSERT_EQ(reasons, std::vector<std::string>{"DNS syntax: invalid IDNA input"})
            << testing::PrintToString(domain);
        ASSERT_EQ(registry.tld_info(domain), nullptr) << testing::PrintToString(domain);
      }
    }
  }
}

}  // namespace
