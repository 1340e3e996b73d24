#include "annotation/rule_classification.h"

#include <cctype>
#include <string_view>

#include "annotation/annotation_steps.h"
#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/services.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"
#include "shell/command_steps.h"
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

// What the file held: its usable rules in file order, and the lines that
// are not rules, each with why.
struct RuleFile {
  std::vector<ClassRule> rules;
  std::vector<std::string> badLines;  // "第3行（…）"
  std::string readError;              // the file could not be read at all
};

// Why a line is not a usable rule; nullopt for a good one.  A line that
// begins with a comma has the empty key on purpose: it ends every string,
// so it classes every text the rules above it missed (the catch-all that
// rule files end with).  A line of blanks alone would do the same by
// accident and is skipped.  A rule needs a numeric class code.
std::optional<std::string> WhyNotARule(const ClassRule& rule) {
  const std::string* key = rule.key();
  if (!key || (key->empty() && rule.fields.size() == 1)) return "空行";
  const std::string* code = rule.code();
  if (!code || code->empty()) return "没有类别代码";
  for (const unsigned char c : *code)
    if (!std::isdigit(c)) return "类别代码不是数字";
  return std::nullopt;
}

// The rules of the file.  Files written by hand may be GBK or UTF-8, with
// or without a byte-order mark: the platform's one rule tells them apart.
RuleFile ReadClassRules() {
  RuleFile file;
  const auto lines = platform::ReadTextLines(platform::NativePath(kClassRuleFile), &file.readError);
  if (!lines) return file;
  file.readError.clear();
  for (std::size_t i = 0; i < lines->size(); ++i) {
    ClassRule rule = ParseClassRule((*lines)[i]);
    if (const auto why = WhyNotARule(rule))
      file.badLines.push_back("第" + std::to_string(i + 1) + "行（" + *why + "）");
    else
      file.rules.push_back(std::move(rule));
  }
  return file;
}

void Notice(const std::string& text) {
  platform::MsgBox(text, platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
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
  const RuleFile file = ReadClassRules();
  if (file.rules.empty()) {
    // Nothing can match: say so rather than end as if no text had matched.
    Notice(file.readError.empty() ? "规则文件中没有可用的规则：" + std::string(kClassRuleFile)
                                  : "无法读取规则文件：" + file.readError);
    // No text was classed: the command could not do its work, and says so
    // to whoever runs it.
    if (file.readError.empty())
      platform::NoteMissingInput("文件 " + std::string(kClassRuleFile) + " 中可用的规则");
    else
      platform::NoteMissingFile(kClassRuleFile, file.readError);
    return;
  }
  const std::vector<ClassRule>& rules = file.rules;

  // --- each text: whole string first, then the ending ---
  host::ResumeNext step;
  shell::LoopProgress progress(texts.size());
  for (const auto& text : texts) {
    progress.Step();
    const auto s = step.value([&] { return text->TextString(); });
    if (!s) continue;
    if (const auto found = FindClassRule(rules, basic::Trim(*s))) ApplyRule(text, rules[found->line], found->match);
  }
  if (!file.badLines.empty()) {
    std::string listed;
    for (const auto& line : file.badLines) listed += "\r\n" + line;
    Notice("规则文件中以下行不是有效的规则，已跳过：" + listed);
  }
}

}  // namespace dravik::annotation
