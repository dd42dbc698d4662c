// A check's input and its expected outcome, for tables of cases.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "types.h"

namespace native::testing_support {

// One row of a table of cases: the domain to check, and the status and reasons, in order, that its
// result must carry.
struct CheckCase {
  std::string domain;
  CheckStatus status;
  std::vector<std::string> reasons;
};

// Lets gtest name a failing case by its domain alone.
inline void PrintTo(const CheckCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.domain);
}

inline std::vector<std::string> one(std::string reason) { return {std::move(reason)}; }

// Statuses are compared by their name(); reasons must agree in count and order.
inline void expect_outcome(const CheckResult& result, const CheckCase& expected) {
  EXPECT_EQ(name(result.status), name(expected.status));
  EXPECT_EQ(result.reasons, expected.reasons);
}

}  // namespace native::testing_support
