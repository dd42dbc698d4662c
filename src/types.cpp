#include "types.h"

namespace native {
namespace {

std::vector<std::string> copy_texts(std::span<const std::string_view> texts) {
  return {texts.begin(), texts.end()};
}

}  // namespace

TldRuleSummary TldRuleSummary::from(const TldRule& rule) {
  TldRuleSummary summary;
  summary.tld = rule.tld;
  summary.registerable = name(rule.registerable);
  if (rule.reason) summary.reason = std::string(name(*rule.reason));
  if (rule.note) summary.note = std::string(*rule.note);
  summary.restrictions = copy_texts(rule.restrictions);
  summary.min_length = rule.min_length;
  summary.max_length = rule.max_length;
  summary.length_basis = name(rule.length_basis);
  summary.banned = copy_texts(rule.banned);
  summary.charset = name(rule.charset);
  summary.idn_chars = rule.idn_chars;
  summary.sources.reserve(rule.sources.size());
  for (const SourcePair& pair : rule.sources) {
    summary.sources.emplace_back(pair.field, pair.reference);
  }
  return summary;
}

}  // namespace native
