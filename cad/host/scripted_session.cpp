#include "cad/host/scripted_session.h"

#include "platform/scripted.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

namespace dravik::cad {
namespace {

using Kind = SessionStep::Kind;

std::string Trim(std::string_view s) {
  std::size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// The blank-separated words of a line (blanks: spaces, tabs, line ends).
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> w;
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  for (std::size_t at = s.find_first_not_of(kBlanks); at != std::string_view::npos;) {
    const std::size_t end = std::min(s.find_first_of(kBlanks, at), s.size());
    w.emplace_back(s.substr(at, end - at));
    at = s.find_first_not_of(kBlanks, end);
  }
  return w;
}

// Blank-separated items, an item in double quotes keeping its blanks ("" in
// quotes is one quote).
std::vector<std::string> Items(std::string_view s, int line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t') {
      ++i;
      continue;
    }
    std::string item;
    if (s[i] == '"') {
      bool closed = false;
      for (++i; i < s.size(); ++i) {
        if (s[i] != '"') {
          item += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == '"') {
          item += '"';
          ++i;
        } else {
          closed = true;
          ++i;
          break;
        }
      }
      if (!closed) throw SessionError(line, "引号没有结束");
      if (i < s.size() && s[i] != ' ' && s[i] != '\t') throw SessionError(line, "引号之后需要空格");
    } else {
      while (i < s.size() && s[i] != ' ' && s[i] != '\t') item += s[i++];
    }
    out.push_back(std::move(item));
  }
  return out;
}

// The rest of a line as one value: as written, or the text inside double
// quotes (with its blanks at either end).
std::string Value(const std::string& rest, int line) {
  if (rest.empty() || rest.front() != '"') return rest;
  const auto items = Items(rest, line);
  if (items.size() != 1) throw SessionError(line, "引号内的值之后不能再有内容");
  return items.front();
}

double Number(const std::string& w, int line, const char* what) {
  double d = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), d);
  if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(d))
    throw SessionError(line, std::string("需要数值 (") + what + "), 得到 \"" + w + "\"");
  return d;
}

// A control array index or a count: digits only, at most 32767.
int SmallNumber(const std::string& w, int line, const char* what) {
  int n = -1;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
  if (w.empty() || ec != std::errc() || p != w.data() + w.size() || n < 0 || n > 32767)
    throw SessionError(line, std::string(what) + " 需要 0 到 32767 的整数, 得到 \"" + w + "\"");
  return n;
}

host::Point3 PointOf(const std::vector<std::string>& w, std::size_t from, int line, const char* keyword) {
  if (w.size() < from + 2 || w.size() > from + 3) throw SessionError(line, std::string(keyword) + " 需要 X Y [Z]");
  return {Number(w[from], line, "X"), Number(w[from + 1], line, "Y"),
          w.size() == from + 3 ? Number(w[from + 2], line, "Z") : 0};
}

// "FORM.CONTROL" or "FORM.CONTROL(i)" into the step.
void ParseTarget(const std::string& target, SessionStep& step, const std::string& key) {
  const std::size_t dot = target.find('.');
  std::string control = dot == std::string::npos ? std::string() : target.substr(dot + 1);
  if (!control.empty() && control.back() == ')') {
    const std::size_t open = control.find('(');
    if (open == std::string::npos) throw SessionError(step.line, key + " 的控件写法: 窗体.控件(序号)");
    step.index = SmallNumber(control.substr(open + 1, control.size() - open - 2), step.line, "控件序号");
    control.erase(open);
  }
  if (dot == std::string::npos || dot == 0 || control.empty() || control.find_first_of(".()") != std::string::npos)
    throw SessionError(step.line, key + " 需要 窗体.控件 或 窗体.控件(序号), 得到 \"" + target + "\"");
  step.name = target.substr(0, dot);
  step.control = control;
}

// Text this parser would split into the wrong lines is refused with the
// cause: UTF-16 (a byte-order mark, or a NUL in one of the first two
// bytes, as ASCII text in UTF-16 has).
void RefuseOtherEncodings(std::string_view text) {
  const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
                     (text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0'));
  if (utf16) throw SessionError(1, "会话文件是 UTF-16 编码，请存为 UTF-8");
}

// A line of a session that holds a step or an answer.
struct Line {
  int no = 0;                      // where it stands in the file
  std::string key;                 // its first word: what the line is
  std::string rest;                // what follows the key, without blanks at its ends
  std::vector<std::string> words;  // every word, the key first

  // The point its words give from the word `from` on: X Y [Z].
  host::Point3 Point(std::size_t from) const { return PointOf(words, from, no, key.c_str()); }
};

// The next line with a step or an answer, taken from the text where it
// stands (a session is never copied whole); false at the end.
bool NextLine(std::string_view text, std::size_t& at, int& lineNo, Line& out) {
  while (at < text.size()) {
    const std::size_t lf = text.find('\n', at);
    std::string_view raw = text.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at);
    at = lf == std::string_view::npos ? text.size() : lf + 1;
    const int no = ++lineNo;
    if (no == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
    // Chinese Notepad saves GBK unless told otherwise; read as UTF-8 its
    // words would turn into other, wrong ones.
    if (!platform::IsValidUtf8(raw))
      throw SessionError(no, "不是 UTF-8 文字 (可能是 GBK 编码)，请把会话文件存为 UTF-8");
    // A line ends at LF or CR LF; a CR elsewhere (a file of old Mac line
    // ends is one line of them) would run lines together.
    if (const auto cr = raw.find('\r'); cr != std::string_view::npos && cr + 1 != raw.size())
      throw SessionError(no, "行尾只有回车符 (CR)，会话文件须以换行符 (LF) 或回车换行 (CR LF) 分行");
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t sp = line.find_first_of(" \t");
    out.no = no;
    out.key = line.substr(0, sp);
    out.rest = sp == std::string::npos ? std::string() : Trim(line.substr(sp + 1));
    out.words = Words(line);
    return true;
  }
  return false;
}

// ---- steps: how each step's line is read -------------------------------------

void ReadCommand(const Line& l, SessionStep& step) {
  if (l.words.size() < 2 || l.words.size() > 3) throw SessionError(l.no, "command 需要命令名 [序号]");
  step.name = l.words[1];
  if (l.words.size() == 3) step.index = SmallNumber(l.words[2], l.no, "command 的序号");
}

void ReadDrop(const Line& l, SessionStep& step) {
  step.files = Items(l.rest, l.no);
  if (step.files.empty()) throw SessionError(l.no, "drop 需要文件名");
}

// The control of a set or show line into the step; what follows it.
std::string ReadControl(const Line& l, SessionStep& step) {
  const std::size_t end = l.rest.find_first_of(" \t");
  ParseTarget(l.rest.substr(0, end), step, l.key);
  return end == std::string::npos ? std::string() : Trim(l.rest.substr(end));
}

void ReadSet(const Line& l, SessionStep& step) {
  const std::string value = ReadControl(l, step);
  if (value.empty()) throw SessionError(l.no, "set 需要值 (空文字写作 \"\")");
  step.value = Value(value, l.no);
}

void ReadShow(const Line& l, SessionStep& step) {
  if (!ReadControl(l, step).empty()) throw SessionError(l.no, "show 只需要 窗体.控件");
}

void ReadSetting(const Line& l, SessionStep& step) {
  if (l.words.size() < 2) throw SessionError(l.no, "setting 需要 名称 [值]");
  step.name = l.words[1];
  step.value = Value(Trim(l.rest.substr(l.words[1].size())), l.no);
}

void ReadType(const Line& l, SessionStep& step) {
  step.value = Value(l.rest, l.no);
  if (step.value.empty()) throw SessionError(l.no, "type 需要命令");
}

// Every step a session may take: the word its line starts with, the kind
// of step it is, how the line is read, and whether answers may follow it.
// A new step is one entry here and one in the runner's table of what each
// kind of step does (app/runner.cpp).
struct StepWord {
  std::string_view word;
  Kind kind;
  void (*read)(const Line&, SessionStep&);
  bool answered;
};
constexpr StepWord kStepWords[] = {
    {"command", Kind::Command, ReadCommand, true},
    {"drop", Kind::Drop, ReadDrop, true},
    {"set", Kind::Set, ReadSet, true},
    {"show", Kind::Show, ReadShow, false},
    {"setting", Kind::Setting, ReadSetting, false},
    {"type", Kind::Type, ReadType, true},
};

// ---- answers: how each answer's line is read into the step before it ---------

// The two corners of an on-screen selection.
std::pair<host::Point3, host::Point3> Corners(const Line& l) {
  if (l.words.size() != 5) throw SessionError(l.no, l.key + " 需要 X1 Y1 X2 Y2");
  return {{Number(l.words[1], l.no, "X1"), Number(l.words[2], l.no, "Y1"), 0},
          {Number(l.words[3], l.no, "X2"), Number(l.words[4], l.no, "Y2"), 0}};
}

// A file or folder chosen in a dialog; nothing when the line names none
// (the dialog cancelled).
std::optional<std::string> Chosen(const Line& l) {
  std::string v = Value(l.rest, l.no);
  return v.empty() ? std::nullopt : std::optional<std::string>(std::move(v));
}

// Every answer a step may get: the word its line starts with, and where
// the line goes among the step's answers.
struct AnswerWord {
  std::string_view word;
  void (*read)(const Line&, SessionStep&);
};
constexpr AnswerWord kAnswerWords[] = {
    {"point", [](const Line& l, SessionStep& c) { c.cadAnswers.push_back(Answer::AtPoint(l.Point(1))); }},
    {"pick",
     [](const Line& l, SessionStep& c) {
       if (l.words.size() != 2 && l.words.size() != 4) throw SessionError(l.no, "pick 需要句柄 [X Y]");
       const host::Point3 at = l.words.size() == 4 ? l.Point(2) : host::Point3{};
       c.cadAnswers.push_back(Answer::Pick(l.words[1], at));
     }},
    {"pick-at", [](const Line& l, SessionStep& c) { c.cadAnswers.push_back(Answer::PickAt(l.Point(1))); }},
    {"text", [](const Line& l, SessionStep& c) { c.cadAnswers.push_back(Answer::Typed(Value(l.rest, l.no))); }},
    {"enter", [](const Line&, SessionStep& c) { c.cadAnswers.push_back(Answer::EnterKey()); }},
    {"esc", [](const Line&, SessionStep& c) { c.cadAnswers.push_back(Answer::EscKey()); }},
    {"window",
     [](const Line& l, SessionStep& c) {
       const auto [a, b] = Corners(l);
       c.cadAnswers.push_back(Answer::WindowSel(a, b));
     }},
    {"crossing",
     [](const Line& l, SessionStep& c) {
       const auto [a, b] = Corners(l);
       c.cadAnswers.push_back(Answer::CrossingSel(a, b));
     }},
    {"handles",
     [](const Line& l, SessionStep& c) {
       c.cadAnswers.push_back(Answer::HandleSel({l.words.begin() + 1, l.words.end()}));
     }},
    {"box",
     [](const Line& l, SessionStep& c) {
       if (l.rest != "ok" && l.rest != "cancel" && l.rest != "yes" && l.rest != "no")
         throw SessionError(l.no, "box 需要 ok、cancel、yes 或 no");
       c.boxAnswers.push_back(l.rest);
     }},
    {"input", [](const Line& l, SessionStep& c) { c.inputAnswers.emplace_back(Value(l.rest, l.no)); }},
    {"input-cancel", [](const Line&, SessionStep& c) { c.inputAnswers.emplace_back(std::nullopt); }},
    {"open", [](const Line& l, SessionStep& c) { c.openAnswers.push_back(Items(l.rest, l.no)); }},
    {"save", [](const Line& l, SessionStep& c) { c.saveAnswers.push_back(Chosen(l)); }},
    {"folder", [](const Line& l, SessionStep& c) { c.folderAnswers.push_back(Chosen(l)); }},
    {"esc-at-poll",
     [](const Line& l, SessionStep& c) {
       if (l.words.size() != 2) throw SessionError(l.no, "esc-at-poll 需要次数");
       c.escAtPolls.push_back(SmallNumber(l.words[1], l.no, "esc-at-poll"));
     }},
    {"spreadsheet",
     [](const Line& l, SessionStep& c) {
       if (l.rest != "none") throw SessionError(l.no, "spreadsheet 需要 none");
       ++c.noSpreadsheet;
     }},
};

// The entry of a table whose word is `key`, or none.
template <class Entry, std::size_t N>
const Entry* Find(const Entry (&table)[N], std::string_view key) {
  const auto found = std::find_if(std::begin(table), std::end(table), [&](const Entry& e) { return e.word == key; });
  return found == std::end(table) ? nullptr : found;
}

bool Answered(Kind kind) {
  return std::any_of(std::begin(kStepWords), std::end(kStepWords),
                     [&](const StepWord& s) { return s.kind == kind && s.answered; });
}

}  // namespace

SessionError::SessionError(int line, const std::string& what)
    : std::runtime_error("第 " + std::to_string(line) + " 行: " + platform::TranscriptText(what)), line_(line) {}

std::string SessionStep::Target() const {
  return name + "." + control + (index >= 0 ? "(" + std::to_string(index) + ")" : "");
}

SessionReader::SessionReader(std::string_view text) : text_(text) { RefuseOtherEncodings(text); }

std::optional<SessionStep> SessionReader::Next() {
  std::optional<SessionStep> out = std::exchange(next_, std::nullopt);
  for (Line line; NextLine(text_, at_, lineNo_, line);) {
    if (const StepWord* word = Find(kStepWords, line.key)) {
      SessionStep step;
      step.kind = word->kind;
      step.line = line.no;
      word->read(line, step);
      if (Begin(out, std::move(step))) return out;
      continue;
    }
    // An answer, of the step before.
    if (!out) throw SessionError(line.no, "回答之前需要 command 行");
    if (!Answered(out->kind)) throw SessionError(line.no, "回答须跟在 command、drop、set 或 type 行之后");
    const AnswerWord* answer = Find(kAnswerWords, line.key);
    if (!answer) throw SessionError(line.no, "未知的行: " + line.key);
    answer->read(line, *out);
  }
  return out;
}

// A step line ends the step before it, which is returned; the new one
// gathers the answers that follow it.
bool SessionReader::Begin(std::optional<SessionStep>& current, SessionStep step) {
  if (!current) {
    current = std::move(step);
    return false;
  }
  next_ = std::move(step);
  return true;
}

std::vector<SessionStep> ParseSession(std::string_view text) {
  std::vector<SessionStep> out;
  SessionReader reader(text);
  while (auto step = reader.Next()) out.push_back(std::move(*step));
  return out;
}

}  // namespace dravik::cad
