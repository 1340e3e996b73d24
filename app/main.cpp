// The dravik program: the toolbar beside our CAD's drawing window for a
// person, or the headless runner for tests and reviewers.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/registration.h"
#include "app/runner.h"
#include "cad/window/interactive_cad.h"
#include "cad/window/sample_drawing.h"
#include "platform/qt_services.h"
#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/toolbar.h"

namespace {

int Usage() {
  std::cerr << "用法: dravik [图形.dxf]\n"
               "      dravik --run 会话文件 [--drawing 图形.dxf] [--save 结果.dxf] [--save-all 文件夹]\n"
               "                 [--drives 文件夹] [--settings 设置文件] [--workbook 表格.xlsx]\n"
               "      dravik --sample 样例.dxf\n";
  return 2;
}

// The window system's notes about what an offscreen screen cannot do would
// only hide the runner's own messages on standard error.
void QuietWindowSystem(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  std::cerr << message.toStdString() << "\n";
}

int RunHeadless(int argc, char** argv) {
  dravik::app::RunOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    if (a == "--run") options.session = argv[++i];
    else if (a == "--drawing") options.drawing = argv[++i];
    else if (a == "--save") options.save = argv[++i];
    else if (a == "--save-all") options.saveAll = argv[++i];
    else if (a == "--drives") options.drives = argv[++i];
    else if (a == "--settings") options.settings = argv[++i];
    else if (a == "--workbook") options.workbook = argv[++i];
    else return Usage();
  }
  if (options.session.empty()) return Usage();
  options.processEndsAfter = true;
  return dravik::app::RunSession(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dravik;
  if (argc > 1 && std::strcmp(argv[1], "--run") == 0) {
    // Dialog commands need a Qt application even without a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietWindowSystem);
    platform::KeepingApplication app(argc, argv);
    const int status = RunHeadless(argc, argv);
    // Everything the run makes is written by now.  Tearing the application
    // down would only cost time: its font database, never used by a run
    // without dialogs, would load the whole font configuration to free it.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  if (argc > 1 && std::strcmp(argv[1], "--sample") == 0) {
    if (argc != 3) return Usage();
    try {
      cad::WriteSampleDrawing(argv[2]);
    } catch (const std::exception& e) {
      std::cerr << "无法写出样例图形: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) return Usage();

  platform::GuardedApplication app(argc, argv);
  platform::InstallChineseTranslations();
  platform::Install(platform::Services::Real());
  cad::InteractiveCad cad;
  // Drawing files the commands name by Windows paths ("d:\\TempDwg.dwg")
  // live in this machine's drive folders, as every other file does.
  cad.SetSessionSetup([](cad::CadSession& session) {
    session.nativePath = [](const std::string& path) { return platform::NativePathForWriting(path); };
    app::AddProgramSearchFolders(session);
  });
  host::SetApplicationServer(&cad);
  host::SetConnectUi({[](char icon, const std::string& title, const std::string& text) {
                        platform::MsgBox(text, icon == 'C' ? platform::Icon::Critical : platform::Icon::Information,
                                         platform::Buttons::Ok, title);
                      },
                      [&cad](const std::string& title) { return cad.ActivateWindow(title); }});
  app::RegisterAllCommands();
  // Our CAD comes up first, so the toolbar's start-up probe finds it running.
  cad.Start(argc == 2 ? argv[1] : "");
  auto toolbar = shell::StartToolbar();
  return app.exec();
}
