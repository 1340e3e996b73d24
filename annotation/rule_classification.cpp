#include "annotation/rule_classification.h"

#include <fstream>
#include <sstream>
#include <string_view>

#include "annotation/annotation_steps.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"
#include "shell/host/error.h"

namespace dravik::annotation {

namespace basic = platform::basic;

ClassRule ParseClassRule(const std::string& line) {
  ClassRule rule;
  if (line.empty()) return rule;
  for (const auto& field : basic::Split(line, ",")) rule.fields.push_back(basic::Trim(field));
  return rule;
}

std::optional<FoundRule> FindClassRule(const std::vector<ClassRule>& rules, const std::string& trimmed) {
  // First pass over the whole file: the whole string.
  for (std::size_t i = 0; i < rules.size(); ++i)
    if (const std::string* key = rules[i].key(); key && *key == trimmed) return FoundRule{i, RuleMatch::WholeString};
  // Second pass: the ending, as many characters as the key has.
  for (std::size_t i = 0; i < rules.size(); ++i)
    if (const std::string* key = rules[i].key(); key && basic::Right(trimmed, basic::Len(*key)) == *key)
      return FoundRule{i, RuleMatch::Ending};
  return std::nullopt;
}

namespace {

// The rules of the file; none when it is missing or cannot be read.  The
// file is GBK: a short GBK line such as "路,…" can also be valid UTF-8 and
// must not be read as such, so only a byte-order mark makes it UTF-8.
std::vector<ClassRule> ReadClassRules() {
  std::vector<ClassRule> rules;
  std::ifstream in(platform::NativePath(kClassRuleFile), std::ios::binary);
  if (!in) return rules;
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string raw = bytes.str();
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  const std::string text = raw.starts_with(kBom) ? raw.substr(kBom.size()) : platform::DecodeGbk(raw);
  for (const auto& line : platform::SplitLines(text)) rules.push_back(ParseClassRule(line));
  return rules;
}

// A matched rule applied to a text: its layer, its class record, the
// colour of the match.  A rule without a code writes no record; one
// without a layer leaves the layer; a refused step is skipped alone.
void ApplyRule(const host::EntityPtr& text, const ClassRule& rule, RuleMatch match) {
  host::ResumeNext step;
  if (const std::string* layer = rule.layer()) step([&] { text->SetLayer(*layer); });
  if (const std::string* code = rule.code()) step([&] { text->SetXData(CodeRecord(kClassApp, *code)); });
  step([&] { text->SetColor(match == RuleMatch::WholeString ? kWholeStringColor : kEndingColor); });
}

}  // namespace

void ClassifyByRuleFile() {
  // --- connect, then the user picks single-line texts ---
  if (!ConnectedDocument()) return;
  const host::Entities texts = Items(SelectOnScreenSet(kTextSet, Filter(0, std::string("text"))));
  if (texts.empty()) return;

  // --- the rules, read once: nothing changes the file while the command
  // runs, so every text meets the same lines in the same order ---
  const std::vector<ClassRule> rules = ReadClassRules();

  // --- each text: whole string first, then the ending ---
  host::ResumeNext step;
  for (const auto& text : texts) {
    const auto s = step.value([&] { return text->TextString(); });
    if (!s) continue;
    if (const auto found = FindClassRule(rules, basic::Trim(*s))) ApplyRule(text, rules[found->line], found->match);
  }
}

}  // namespace dravik::annotation
