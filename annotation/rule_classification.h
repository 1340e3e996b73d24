// Rule-file annotation classification, "文字自动归类" of the map checking
// dialog's menu "注记": the picked texts of many classes are classed in one
// go from a rule file.  Each rule line names a key, the class code and the
// layer: a text whose string (blanks around it removed) equals a key gets
// that rule's class and turns red; one that only ends with a key gets the
// rule's class and turns cyan.  A whole-string rule always wins over an
// ending rule; within a kind, the first line in the file wins.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dravik::annotation {

// The rule file: text (GBK or UTF-8), one rule a line, "key,code,layer";
// no header, no comments; the order of the lines matters.  A line that
// begins with a comma (",80900100,zbtz") has the empty key and classes
// every text the lines above it missed.  An empty line, a line of blanks
// alone and a line without a numeric class code are no rules: they are
// skipped and reported.
inline constexpr const char* kClassRuleFile = "C:\\Documents and Settings\\Administrator\\桌面\\自动处理文字.txt";

// One line of the rule file as its comma-separated fields, blanks around
// each removed.  An empty line has no field at all; a line of blanks has
// one, the empty key.  Fields after the third are never read.
struct ClassRule {
  std::vector<std::string> fields;
  const std::string* key() const { return Field(1); }
  const std::string* code() const { return Field(2); }
  const std::string* layer() const { return Field(3); }
  const std::string* Field(std::size_t n) const { return n <= fields.size() ? &fields[n - 1] : nullptr; }
};
ClassRule ParseClassRule(const std::string& line);

// How a text matched: by its whole string (colour 1) or by its ending
// (colour 4).
enum class RuleMatch { WholeString, Ending };
inline constexpr int kWholeStringColor = 1;
inline constexpr int kEndingColor = 4;

struct FoundRule {
  std::size_t line;  // index into the rules
  RuleMatch match;
};
// The rule for a text's trimmed string: the first line whose key equals it
// (letter case counts); else the first line whose key its last characters
// equal (an empty key ends every string).  nullopt when none.
std::optional<FoundRule> FindClassRule(const std::vector<ClassRule>& rules, const std::string& trimmed);

void ClassifyByRuleFile();

}  // namespace dravik::annotation
