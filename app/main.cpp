// The dravik program: the toolbar beside our CAD's drawing window for a
// person, or the headless runner for tests and reviewers.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>

#include "app/registration.h"
#include "app/runner.h"
#include "cad/dxf/dxf_io.h"
#include "cad/window/interactive_cad.h"
#include "cad/window/sample_drawing.h"
#include "platform/large_pages.h"
#include "platform/qt_services.h"
#include "platform/run_stop.h"
#include "platform/services.h"
#include "platform/session_bus.h"
#include "platform/terminal_text.h"
#include "shell/host/connect.h"
#include "shell/toolbar.h"

namespace {

constexpr const char* kUsage =
    "用法: dravik [图形.dxf]\n"
    "      dravik --run 会话文件 [--drawing 图形.dxf] [--save 结果.dxf] [--save-all 文件夹]\n"
    "                 [--drives 文件夹] [--settings 设置文件] [--workbook 表格.xlsx]\n"
    "      dravik --sample 样例.dxf\n"
    "      dravik --help\n"
    "会话文件的写法见 docs/headless-runner.md，命令一览见 docs/commands.md。\n"
    "退出状态: 0 完成; 1 失败; 2 参数错误; 3 有询问没有回答而被取消; 4 图形已损坏，经修复打开。\n";

// Wrong arguments: what is wrong, then the usage, on standard error.  The
// argument named is escaped as a file's text is: a stray argument can hold
// bytes that would recolour or reorder the terminal.
int Usage(const std::string& why = {}) {
  if (!why.empty()) std::cerr << "dravik: " << dravik::platform::TranscriptText(why) << "\n";
  std::cerr << kUsage;
  return dravik::app::kRunUsage;
}

// The window system's notes about what an offscreen screen cannot do would
// only hide the runner's own messages on standard error.
void QuietWindowSystem(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  std::cerr << message.toStdString() << "\n";
}

int RunHeadless(int argc, char** argv) {
  dravik::app::RunOptions options;
  const std::pair<const char*, std::string*> takesValue[] = {
      {"--run", &options.session},       {"--drawing", &options.drawing}, {"--save", &options.save},
      {"--save-all", &options.saveAll},  {"--drives", &options.drives},   {"--settings", &options.settings},
      {"--workbook", &options.workbook},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::string* value = nullptr;
    for (const auto& [name, target] : takesValue)
      if (a == name) value = target;
    if (!value) return Usage("未知选项 " + a);
    if (i + 1 >= argc) return Usage("选项 " + a + " 需要一个值");
    *value = argv[++i];
  }
  if (options.session.empty()) return Usage("--run 需要会话文件");
  options.processEndsAfter = true;
  // Whatever standard output is (a file, a pipe, a terminal), the
  // transcript arrives line by line as the run goes on, and a run killed
  // half-way leaves whole lines.
  options.flushLines = true;
  return dravik::app::RunSession(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dravik;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
  // The runner's options may come in any order around "--run".
  bool headless = false;
  for (int i = 1; i < argc; ++i) headless = headless || std::strcmp(argv[i], "--run") == 0;
  if (headless) {
    // A run stopped by a signal (a batch's timeout, Ctrl-C) leaves no
    // temporary file behind and says where it was: set up before any
    // other thread starts.
    platform::StopOnSignals();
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
    if (argc != 3) return Usage("--sample 需要一个文件名");
    try {
      cad::WriteSampleDrawing(argv[2]);
    } catch (const std::exception& e) {
      std::cerr << "无法写出样例图形: " << platform::TranscriptText(e.what()) << "\n";
      return 1;
    }
    return 0;
  }
  if (argc > 1 && argv[1][0] == '-') return Usage(std::string("未知选项 ") + argv[1]);
  if (argc > 2) return Usage(std::string("多余的参数 ") + argv[2]);

  // Before any thread starts: it may set the environment.
  platform::LaunchNoSessionBus();
  // The drawing named takes a room on large pages of the first thread's
  // heap, set up before the windows' own objects come to it: they land on
  // its large pages too, rather than a fault for each small one.
  if (argc == 2) {
    std::error_code failed;
    const std::uintmax_t bytes = std::filesystem::file_size(argv[1], failed);
    if (!failed) platform::KeepHeapOnLargePages(platform::HeapRoomForDrawing(bytes));
  }
  platform::GuardedApplication app(argc, argv);
  platform::InstallChineseTranslations();
  platform::Install(platform::Services::Real());
  // The drawing named is read from here on, while the windows are made:
  // the window shows it as soon as it is whole.
  std::unique_ptr<cad::DrawingReadAhead> ahead;
  std::shared_ptr<cad::ReaderGate> moreReaders;
  if (argc == 2) {
    ahead = std::make_unique<cad::DrawingReadAhead>(platform::NativePathForWriting(argv[1]), argv[1]);
    moreReaders = ahead->MoreReaders();
  }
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
  // Our CAD comes up first, so the toolbar's start-up probe finds it
  // running; its window is up at once, the drawing read meanwhile.
  cad.StartOpening(argc == 2 ? argv[1] : "", std::move(ahead));
  auto toolbar = shell::StartToolbar();
  // The windows are up: what is left of the drawing's reading takes the
  // rest of the cores.
  if (moreReaders) moreReaders->open();
  return app.exec();
}
