#include "cad/scripted_session.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace dravik::cad {
namespace {

std::string Trim(std::string_view s) {
  std::size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

double Number(const std::string& w, int line, const char* what) {
  double d = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), d);
  if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(d))
    throw SessionError(line, std::string("需要数值 (") + what + "), 得到 \"" + w + "\"");
  return d;
}

host::Point3 PointOf(const std::vector<std::string>& w, std::size_t from, int line, const char* keyword) {
  if (w.size() < from + 2 || w.size() > from + 3)
    throw SessionError(line, std::string(keyword) + " 需要 X Y [Z]");
  return {Number(w[from], line, "X"), Number(w[from + 1], line, "Y"),
          w.size() == from + 3 ? Number(w[from + 2], line, "Z") : 0};
}

}  // namespace

std::vector<SessionCommand> ParseSession(std::string_view text) {
  std::vector<SessionCommand> out;
  std::istringstream in{std::string(text)};
  int lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    if (lineNo == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::size_t sp = line.find(' ');
    std::string key = line.substr(0, sp);
    std::string rest = sp == std::string::npos ? std::string() : Trim(line.substr(sp + 1));
    std::vector<std::string> w = Words(line);

    if (key == "command") {
      if (w.size() < 2 || w.size() > 3) throw SessionError(lineNo, "command 需要命令名 [序号]");
      SessionCommand c;
      c.name = w[1];
      c.line = lineNo;
      if (w.size() == 3) c.index = static_cast<int>(Number(w[2], lineNo, "序号"));
      out.push_back(std::move(c));
      continue;
    }
    if (out.empty()) throw SessionError(lineNo, "回答之前需要 command 行");
    SessionCommand& c = out.back();
    if (key == "point") {
      c.cadAnswers.push_back(Answer::AtPoint(PointOf(w, 1, lineNo, "point")));
    } else if (key == "pick") {
      if (w.size() != 2 && w.size() != 4) throw SessionError(lineNo, "pick 需要句柄 [X Y]");
      host::Point3 at = w.size() == 4 ? PointOf(w, 2, lineNo, "pick") : host::Point3{};
      c.cadAnswers.push_back(Answer::Pick(w[1], at));
    } else if (key == "pick-at") {
      c.cadAnswers.push_back(Answer::PickAt(PointOf(w, 1, lineNo, "pick-at")));
    } else if (key == "text") {
      c.cadAnswers.push_back(Answer::Typed(rest));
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
      c.inputAnswers.emplace_back(rest);
    } else if (key == "input-cancel") {
      c.inputAnswers.emplace_back(std::nullopt);
    } else if (key == "open") {
      c.openAnswers.push_back({w.begin() + 1, w.end()});
    } else if (key == "save") {
      c.saveAnswers.emplace_back(rest.empty() ? std::nullopt : std::optional<std::string>(rest));
    } else if (key == "folder") {
      c.folderAnswers.emplace_back(rest.empty() ? std::nullopt : std::optional<std::string>(rest));
    } else if (key == "esc-at-poll") {
      if (w.size() != 2) throw SessionError(lineNo, "esc-at-poll 需要次数");
      c.escAtPolls.push_back(static_cast<int>(Number(w[1], lineNo, "次数")));
    } else {
      throw SessionError(lineNo, "未知的行: " + key);
    }
  }
  return out;
}

}  // namespace dravik::cad
