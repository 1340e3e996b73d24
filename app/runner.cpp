#include "app/runner.h"

#include <fstream>
#include <sstream>

#include "app/registration.h"
#include "cad/dxf_io.h"
#include "cad/host_session.h"
#include "cad/scripted_session.h"
#include "platform/scripted.h"
#include "platform/services.h"
#include "shell/commands.h"
#include "shell/host/connect.h"

namespace dravik::app {
namespace {

platform::Answer BoxAnswer(const std::string& a) {
  if (a == "cancel") return platform::Answer::Cancel;
  if (a == "yes") return platform::Answer::Yes;
  if (a == "no") return platform::Answer::No;
  return platform::Answer::Ok;
}

void QueueAnswers(const cad::SessionCommand& c, cad::ScriptedUser& user, platform::ScriptedPlatform& p) {
  for (const auto& a : c.cadAnswers) user.Queue(a);
  for (const auto& a : c.boxAnswers) p.boxes.Queue(BoxAnswer(a));
  for (const auto& a : c.inputAnswers) {
    if (a) p.inputs.Type(*a);
    else p.inputs.Cancel();
  }
  for (const auto& a : c.openAnswers) {
    if (a.empty()) p.files.QueueOpenCancel();
    else p.files.QueueOpen(a);
  }
  for (const auto& a : c.saveAnswers) {
    if (a) p.files.QueueSave(*a);
    else p.files.QueueSaveCancel();
  }
  for (const auto& a : c.folderAnswers) {
    if (a) p.files.QueueFolder(*a);
    else p.files.QueueFolderCancel();
  }
  for (int n : c.escAtPolls) p.keys.PressEscAtPoll(n);
}

}  // namespace

int RunSession(const RunOptions& options, std::ostream& out, std::ostream& err) {
  std::ifstream in(options.session, std::ios::binary);
  if (!in) {
    err << "无法读取会话文件: " << options.session << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<cad::SessionCommand> commands;
  try {
    commands = cad::ParseSession(text.str());
  } catch (const cad::SessionError& e) {
    err << options.session << ": " << e.what() << "\n";
    return 1;
  }
  RegisterAllCommands();
  auto& registry = shell::CommandRegistry::Instance();
  for (const auto& c : commands)
    if (!registry.Has(c.name)) {
      err << options.session << ": 第 " << c.line << " 行: 未知命令 " << c.name << "\n";
      return 1;
    }

  platform::ScriptedPlatform platform;  // installs itself as the current services
  cad::ScriptedUser user;
  cad::CadServer server(user);
  auto session = server.Start();
  host::SetApplicationServer(&server);
  host::SetConnectUi({[](char icon, const std::string& title, const std::string& text) {
                        platform::MsgBox(text, icon == 'C' ? platform::Icon::Critical : platform::Icon::Information,
                                         platform::Buttons::Ok, title);
                      },
                      [session](const std::string& title) { return title == session->Caption(); }});
  struct Restore {
    ~Restore() {
      host::SetApplicationServer(nullptr);
      host::SetConnectUi({});
      host::ResetApplicationReferences();
    }
  } restore;

  try {
    if (options.drawing.empty()) session->NewDrawing();
    else session->OpenDrawing(cad::readDxfFile(options.drawing), options.drawing);
  } catch (const std::exception& e) {
    err << "无法打开图形 " << options.drawing << ": " << e.what() << "\n";
    return 1;
  }

  for (const auto& c : commands) {
    QueueAnswers(c, user, platform);
    out << "== " << c.name << (c.index >= 0 ? " " + std::to_string(c.index) : "") << "\n";
    registry.Run(c.name, c.index);
    // Answers a command did not take belong to it alone, not to the next one.
    if (user.Pending() > 0) out << "(剩余 " << user.Pending() << " 个未用的回答)\n";
    user.DropPending();
  }
  out << "== 命令行\n" << user.TranscriptText();
  out << "== 对话框\n" << platform.transcript.Text();

  if (!options.save.empty()) {
    auto doc = session->ActiveState();
    if (!doc) {
      err << "没有可保存的图形\n";
      return 1;
    }
    try {
      cad::writeDxfFile(doc->db(), options.save);
    } catch (const std::exception& e) {
      err << "保存失败 " << options.save << ": " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace dravik::app
