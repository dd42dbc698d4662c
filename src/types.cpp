/*
 * Builds an owned TldRuleSummary from either rule kind, copying each view into a string, each list
 * into a vector and each enumeration into its name, so the summary outlives the table or spans it
 * was read from.
 */
#include "types.h"

namespace native {
namespace {

// Works for a TextList and a std::span alike, since both iterate as string_view items that each
// become one string.
template <class Texts>
std::vector<std::string> copy_texts(const Texts& texts) {
  return {texts.begin(), texts.end()};
}

}  // namespace

template <class Rule>
TldRuleSummary TldRuleSummary::from(const Rule& rule) {
  TldRuleSummary summary;
  summary.tld = rule.tld();
  summary.registerable = name(rule.registerable());
  if (const auto reason = rule.reason()) summary.reason = std::string(name(*reason));
  if (const auto note = rule.note()) summary.note = std::string(*note);
  summary.restrictions = copy_texts(rule.restrictions());
  summary.min_length = rule.min_length();
  summary.max_length = rule.max_length();
  summary.length_basis = name(rule.length_basis());
  summary.banned = copy_texts(rule.banned());
  summary.charset = name(rule.charset());
  summary.idn_chars = rule.idn_chars();
  const auto sources = rule.sources();
  // Both SourceList and span report their size, so the vector is allocated once.
  summary.sources.reserve(sources.size());
  for (const SourcePair pair : sources) summary.sources.emplace_back(pair.field, pair.reference);
  return summary;
}

// These instances satisfy the extern template declarations in types.h.
template TldRuleSummary TldRuleSummary::from(const TldRule&);
template TldRuleSummary TldRuleSummary::from(const CustomRule&);

}  // namespace native
