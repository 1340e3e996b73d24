// Commands on the session rather than on entities: UNDO and U, SCRIPT, the
// system variables typed as commands, and REDRAW and REGEN (the window
// redraws by itself).
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "cad/command_line/host_commands.h"
#include "cad/db/entities.h"
#include "cad/db/undo_log.h"
#include "cad/dxf/text_codec.h"

namespace dravik::cad {

namespace {

void UndoCommand(CommandContext& c, bool askCount) {
  int n = 1;
  if (askCount) {
    Request r;
    r.prompt = "输入要放弃的操作数目或 [自动(A)/控制(C)/开始(BE)/结束(E)/标记(M)/后退(B)] <1>: ";
    r.number = r.integer = true;
    r.keywords = {"Auto", "Control", "BEgin", "End", "Mark", "Back"};
    Reply a = c.Ask(r);
    if (a.kind == Reply::Kind::Keyword) {
      c.Print("该选项不可用。");
      return;
    }
    if (a.kind == Reply::Kind::Number) n = static_cast<int>(a.number);
    if (n < 1) {
      c.Print("需要正整数。");
      return;
    }
  }
  // Each step taken back is named; the log running out is said only when
  // it did.
  int done = 0;
  for (; done < n; ++done) {
    const std::optional<std::string> undone = UndoLast(c.doc());
    if (!undone) break;
    c.Print("已放弃: " + (undone->empty() ? std::string("程序的修改") : *undone));
  }
  if (done == 0)
    c.Print("没有可放弃的操作。");
  else if (done < n)
    c.Print("所有操作都已放弃");
}

void ScriptCommand(CommandContext& c) {
  std::string path = c.GetText("输入脚本文件名: ", false);
  if (path.empty()) return;
  std::ifstream in(c.NativePath(path), std::ios::binary);
  if (!in) {
    c.Print("找不到文件“" + path + "”。");
    return;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Scripts are read in the system's code page (GBK), as the CAD reads
  // them, unless they start with a UTF-8 byte-order mark: guessing from the
  // bytes misreads short GBK text that happens to be valid UTF-8
  // ("图一.dwg").  A line break is one Enter.
  static constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  std::string text =
      bytes.starts_with(kUtf8Bom) ? bytes.substr(kUtf8Bom.size()) : TextCodec(kSystemCodepage, false).decode(bytes);
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  c.tokens().Prepend(lines);
}

void SetVariableCommand(CommandContext& c) {
  Drawing& db = c.db();
  VarValue now = db.getVariable(c.name());
  std::string shown = std::holds_alternative<std::int32_t>(now) ? std::to_string(std::get<std::int32_t>(now))
                      : std::holds_alternative<double>(now) ? [&] {
                          std::ostringstream o;
                          o << std::get<double>(now);
                          return o.str();
                        }()
                                                             : std::string();
  auto v = c.GetNumber("输入 " + c.name() + " 的新值 <" + shown + ">: ", std::nullopt);
  if (!v) return;
  VarValue value = std::holds_alternative<double>(now) ? VarValue(*v) : VarValue(static_cast<std::int32_t>(*v));
  if (std::holds_alternative<std::int32_t>(value) && *v != std::floor(*v)) {
    c.Print("需要整数值。");
    return;
  }
  if (!db.setVariable(c.name(), value)) c.Print("值无效。");
}

}  // namespace

void RegisterSessionCommands(CommandRegistry& r) {
  r.Add({"UNDO"}, [](CommandContext& c) { UndoCommand(c, true); });
  r.Add({"U"}, [](CommandContext& c) { UndoCommand(c, false); });
  r.Add({"SCRIPT"}, ScriptCommand);
  r.Add({"FILEDIA", "PDMODE", "PDSIZE", "OSMODE", "CMDECHO"}, SetVariableCommand);
  r.Add({"REDRAW", "REGEN", "REGENALL", "REDRAWALL"}, [](CommandContext&) {});
}

}  // namespace dravik::cad
