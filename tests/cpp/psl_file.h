// Reads the Public Suffix List file the build used, independently of the
// generator, so the tests can recount what the tables should hold.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace native::test_data {

// One rule of the list and the section it was read from; icann is false in the private section.
struct PslRule {
  enum class Kind { normal, wildcard, exception };
  bool icann;
  Kind kind;
  std::string name;  // without "!" or "*."
};

inline std::vector<PslRule> read_psl_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<PslRule> rules;
  // Lines outside a BEGIN/END section give no rules; icann keeps the section last begun.
  bool icann = false;
  bool in_section = false;
  std::string line;
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    // Only the line's first word counts; with no blank after it, find_first_of gives npos and
    // substr takes the rest.
    const std::string text = line.substr(first, line.find_first_of(" \t\r", first) - first);
    // Markers are sought in the whole line, before the comment test, so comment lines holding them
    // switch sections.
    if (line.find("===BEGIN ICANN DOMAINS===") != std::string::npos) {
      icann = in_section = true;
    } else if (line.find("===BEGIN PRIVATE DOMAINS===") != std::string::npos) {
      icann = false;
      in_section = true;
    } else if (line.find("===END ") != std::string::npos) {
      in_section = false;
    } else if (in_section && text.rfind("//", 0) != 0) {
      // text is never empty here, because lines of only blanks were skipped.
      if (text[0] == '!') {
        rules.push_back({icann, PslRule::Kind::exception, text.substr(1)});
      } else if (text.rfind("*.", 0) == 0) {
        rules.push_back({icann, PslRule::Kind::wildcard, text.substr(2)});
      } else {
        rules.push_back({icann, PslRule::Kind::normal, text});
      }
    }
  }
  return rules;
}

}  // namespace native::test_data
