#include "cad/host/scripted_session.h"

#include "platform/scripted.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

}  // namespace

SessionError::SessionError(int line, const std::string& what)
    : std::runtime_error("第 " + std::to_string(line) + " 行: " + platform::TranscriptText(what)), line_(line) {}

std::string SessionStep::Target() const {
  return name + "." + control + (index >= 0 ? "(" + std::to_string(index) + ")" : "");
}

SessionReader::SessionReader(std::string_view text) : text_(text) { RefuseOtherEncodings(text); }

std::optional<SessionStep> SessionReader::Next() {
  std::optional<SessionStep> out = std::exchange(next_, std::nullopt);
  // The lines are taken from the text where it stands: a session is never
  // copied whole.
  while (at_ < text_.size()) {
    const std::size_t lf = text_.find('\n', at_);
    std::string_view raw = text_.substr(at_, lf == std::string_view::npos ? std::string_view::npos : lf - at_);
    at_ = lf == std::string_view::npos ? text_.size() : lf + 1;
    const int lineNo = ++lineNo_;
    if (lineNo == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
    // Chinese Notepad saves GBK unless told otherwise; read as UTF-8 its
    // words would turn into other, wrong ones.
    if (!platform::IsValidUtf8(raw))
      throw SessionError(lineNo, "不是 UTF-8 文字 (可能是 GBK 编码)，请把会话文件存为 UTF-8");
    // A line ends at LF or CR LF; a CR elsewhere (a file of old Mac line
    // ends is one line of them) would run lines together.
    if (const auto cr = raw.find('\r'); cr != std::string_view::npos && cr + 1 != raw.size())
      throw SessionError(lineNo, "行尾只有回车符 (CR)，会话文件须以换行符 (LF) 或回车换行 (CR LF) 分行");
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::size_t sp = line.find_first_of(" \t");
    std::string key = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? std::string() : Trim(line.substr(sp + 1));
    std::vector<std::string> w = Words(line);

    // ---- steps -------------------------------------------------------------
    SessionStep step;
    step.line = lineNo;
    if (key == "command") {
      if (w.size() < 2 || w.size() > 3) throw SessionError(lineNo, "command 需要命令名 [序号]");
      step.name = w[1];
      if (w.size() == 3) step.index = SmallNumber(w[2], lineNo, "command 的序号");
      if (Begin(out, std::move(step))) return out;
      continue;
    }
    if (key == "drop") {
      step.kind = Kind::Drop;
      step.files = Items(rest, lineNo);
      if (step.files.empty()) throw SessionError(lineNo, "drop 需要文件名");
      if (Begin(out, std::move(step))) return out;
      continue;
    }
    if (key == "set" || key == "show") {
      step.kind = key == "set" ? Kind::Set : Kind::Show;
      const std::size_t end = rest.find_first_of(" \t");
      ParseTarget(rest.substr(0, end), step, key);
      const std::string value = end == std::string::npos ? std::string() : Trim(rest.substr(end));
      if (step.kind == Kind::Show && !value.empty()) throw SessionError(lineNo, "show 只需要 窗体.控件");
      if (step.kind == Kind::Set) {
        if (value.empty()) throw SessionError(lineNo, "set 需要值 (空文字写作 \"\")");
        step.value = Value(value, lineNo);
      }
      if (Begin(out, std::move(step))) return out;
      continue;
    }
    if (key == "type") {
      step.kind = Kind::Type;
      step.value = Value(rest, lineNo);
      if (step.value.empty()) throw SessionError(lineNo, "type 需要命令");
      if (Begin(out, std::move(step))) return out;
      continue;
    }
    if (key == "setting") {
      step.kind = Kind::Setting;
      if (w.size() < 2) throw SessionError(lineNo, "setting 需要 名称 [值]");
      step.name = w[1];
      step.value = Value(Trim(rest.substr(w[1].size())), lineNo);
      if (Begin(out, std::move(step))) return out;
      continue;
    }

    // ---- answers of the step before ----------------------------------------
    if (!out) throw SessionError(lineNo, "回答之前需要 command 行");
    SessionStep& c = *out;
    if (c.kind == Kind::Show || c.kind == Kind::Setting)
      throw SessionError(lineNo, "回答须跟在 command、drop、set 或 type 行之后");
    if (key == "point") {
      c.cadAnswers.push_back(Answer::AtPoint(PointOf(w, 1, lineNo, "point")));
    } else if (key == "pick") {
      if (w.size() != 2 && w.size() != 4) throw SessionError(lineNo, "pick 需要句柄 [X Y]");
      host::Point3 at = w.size() == 4 ? PointOf(w, 2, lineNo, "pick") : host::Point3{};
      c.cadAnswers.push_back(Answer::Pick(w[1], at));
    } else if (key == "pick-at") {
      c.cadAnswers.push_back(Answer::PickAt(PointOf(w, 1, lineNo, "pick-at")));
    } else if (key == "text") {
      c.cadAnswers.push_back(Answer::Typed(Value(rest, lineNo)));
    } else if (key == "enter") {
      c.cadAnswers.push_back(Answer::EnterKey());
    } else if (key == "esc") {
      c.cadAnswers.push_back(Answer::EscKey());
    } else if (key == "window" || key == "crossing") {
      if (w.size() != 5) throw SessionError(lineNo, key + " 需要 X1 Y1 X2 Y2");
      host::Point3 a{Number(w[1], lineNo, "X1"), Number(w[2], lineNo, "Y1"), 0};
      host::Point3 b{Number(w[3], lineNo, "X2"), Number(w[4], lineNo, "Y2"), 0};
      c.cadAnswers.push_back(key == "window" ? Answer::WindowSel(a, b) : Answer::CrossingSel(a, b));
    } else if (key == "handles") {
      c.cadAnswers.push_back(Answer::HandleSel({w.begin() + 1, w.end()}));
    } else if (key == "box") {
      if (rest != "ok" && rest != "cancel" && rest != "yes" && rest != "no")
        throw SessionError(lineNo, "box 需要 ok、cancel、yes 或 no");
      c.boxAnswers.push_back(rest);
    } else if (key == "input") {
      c.inputAnswers.emplace_back(Value(rest, lineNo));
    } else if (key == "input-cancel") {
      c.inputAnswers.emplace_back(std::nullopt);
    } else if (key == "open") {
      c.openAnswers.push_back(Items(rest, lineNo));
    } else if (key == "save" || key == "folder") {
      const std::string v = Value(rest, lineNo);
      auto& answers = key == "save" ? c.saveAnswers : c.folderAnswers;
      answers.emplace_back(v.empty() ? std::nullopt : std::optional<std::string>(v));
    } else if (key == "esc-at-poll") {
      if (w.size() != 2) throw SessionError(lineNo, "esc-at-poll 需要次数");
      c.escAtPolls.push_back(SmallNumber(w[1], lineNo, "esc-at-poll"));
    } else if (key == "spreadsheet") {
      if (rest != "none") throw SessionError(lineNo, "spreadsheet 需要 none");
      ++c.noSpreadsheet;
    } else {
      throw SessionError(lineNo, "未知的行: " + key);
    }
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
