// RunSession, one function a step of a run: reading the session, checking
// it and its names, the settings it starts from, the platform of drive
// folders, opening the drawing, running the steps, saving.  Each step says
// where the run is (a stop names it) and either gives what the next needs
// or says why not on standard error.
#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>

#include "app/registration.h"
#include "app/runner.h"
#include "app/runner_steps.h"
#include "app/session_names.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"
#include "cad/host/scripted_session.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/run_stop.h"
#include "platform/scripted.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/settings.h"

namespace dravik::app {

namespace fs = std::filesystem;
using cad::SessionStep;

void AddProgramSearchFolders(cad::CadSession& session) {
  session.programSearchFolders = [] {
    std::vector<std::string> out{platform::ProgramFolder().string()};
    std::string support = shell::ReadSetting("ProgramSeting");
    const auto blank = support.find_first_not_of(" \t");
    if (blank != std::string::npos) out.push_back(support.substr(blank));
    return out;
  };
}

namespace {

// The session file's bytes.  A file far larger than any session is refused
// by its size before it is read; what is read is held once, as it stands
// (a pipe's text only up to that size).
std::optional<std::string> ReadSession(const std::string& file, Output& out) {
  platform::SetStopPlace("读取会话文件 " + file);
  const auto tooLarge = [&] {
    out.Error("会话文件过大: " + file + " (超过 " + std::to_string(kMaxSessionBytes >> 20) + " MB，不是会话文件)");
  };
  std::error_code ec;
  std::ifstream in;
  if (!fs::is_directory(file, ec)) in.open(file, std::ios::binary);
  if (!in.is_open() || !in) {
    std::string why;
    platform::ReadFileBytes(file, &why);  // the cause in the users' words
    out.Error("无法读取会话文件: " + why);
    return std::nullopt;
  }
  if (const auto size = fs::file_size(file, ec); !ec && fs::is_regular_file(file, ec)) {
    if (size > kMaxSessionBytes) {
      tooLarge();
      return std::nullopt;
    }
    // Read straight into the one string the parser takes its lines from.
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
  }
  // A pipe or device: read in pieces, never beyond the size.
  std::string text;
  char piece[1 << 16];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    text.append(piece, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxSessionBytes) {
      tooLarge();
      return std::nullopt;
    }
  }
  return text;
}

// The steps of the session, every line and name checked before anything
// runs.
bool CheckSession(const std::string& file, SessionSteps& steps, Output& out) {
  platform::SetStopPlace("检查会话文件 " + file);
  RegisterAllCommands();
  try {
    if (const std::string unknown = steps.Check(); !unknown.empty()) {
      out.Error(file + ": " + unknown);
      return false;
    }
  } catch (const cad::SessionError& e) {
    out.Error(file + ": " + e.what());
    return false;
  }
  return true;
}

// The settings store starts from the given file, else from the one
// DRAVIK_CONFIG_DIR names; a run never writes either back.
std::optional<platform::MemorySettingsStore> StartSettings(const RunOptions& options, Output& out) {
  platform::MemorySettingsStore settings;
  try {
    if (!options.settings.empty()) {
      settings.Load(options.settings);
    } else if (const char* dir = std::getenv("DRAVIK_CONFIG_DIR"); dir && *dir) {
      if (std::error_code ec; fs::is_regular_file(platform::DefaultSettingsFile(), ec))
        settings.Load(platform::DefaultSettingsFile());
    }
  } catch (const platform::SettingsError& e) {
    out.Error(e.what());
    return std::nullopt;
  }
  return settings;
}

// The platform of the run: its drive folders (kept with --drives, else
// temporary), the settings, the workbook, the transcript printed as it
// comes.  False after saying why.
bool StartPlatform(const RunOptions& options, platform::MemorySettingsStore settings,
                   std::optional<platform::ScriptedPlatform>& holder, Output& out) {
  platform::SetStopPlace("准备驱动器文件夹");
  if (options.drives.empty()) {
    holder.emplace();
  } else {
    std::error_code ec;
    const fs::path root = fs::absolute(options.drives, ec);
    fs::create_directories(root, ec);
    if (!fs::is_directory(root)) {
      out.Error("无法建立驱动器文件夹: " + options.drives);
      return false;
    }
    holder.emplace(root);
  }
  platform::ScriptedPlatform& ui = *holder;
  ui.CancelUnanswered();
  ui.settings = std::move(settings);
  // The workbook goes where the program with a window would put it, unless
  // the run names its own.
  ui.spreadsheet.workbookFile = options.workbook.empty() ? ui.paths.ForWriting(platform::PlatformConfig{}.workbook)
                                                         : fs::absolute(options.workbook);
  if (options.drives.empty() && !ui.spreadsheet.workbookFile.lexically_relative(ui.paths.root()).empty() &&
      ui.spreadsheet.workbookFile.lexically_relative(ui.paths.root()).native().rfind("..", 0) != 0)
    ui.spreadsheet.workbookNote = kDeletedAtEnd;
  // Printed as it comes; kept nowhere, so that a long run's memory does
  // not grow with its transcript.
  ui.transcript.keepLines = false;
  ui.transcript.onLine = [&out](const std::string& line) { out.Line(line); };
  return true;
}

// A drawing that cannot be opened ends the run before any step: why, on
// standard error and as the transcript's one line, so that a batch that
// reads only transcripts finds the cause there too.
void CannotOpen(const std::string& drawing, const std::string& why, Output& out) {
  const std::string line = "无法打开图形 " + drawing + ": " + why;
  out.Line(line);
  out.Error(line);
}

// The drawing of the run, or a new one.  A damaged drawing opens as
// Documents.Open opens it, the repairs told in the transcript and on
// standard error, where a batch's log shows them.  *recovered tells whether
// the file was damaged and read by repair (an audit's repairs of a sound
// file are not that).
bool OpenDrawing(cad::CadSession& session, const RunOptions& options, Output& out, bool* recovered) {
  platform::SetStopPlace(options.drawing.empty() ? std::string("新建图形") : "打开图形 " + options.drawing);
  try {
    if (options.drawing.empty()) {
      session.NewDrawing();
      return true;
    }
    cad::LoadReport report;
    bool repaired = false;
    auto drawing = cad::recoverDxfFile(options.drawing, report, &repaired);
    if (repaired || !report.notes.empty()) {
      const std::string message = cad::recoveryMessage(options.drawing, report);
      session.Input().Print(message);
      out.Error(message);
    }
    *recovered = report.recovered;
    session.OpenDrawing(std::move(drawing), options.drawing);
    return true;
  } catch (const std::bad_alloc&) {
    CannotOpen(options.drawing, "内存不足", out);
  } catch (const std::exception& e) {
    CannotOpen(options.drawing, e.what(), out);
  }
  return false;
}

// The active drawing to --save, every open one to --save-all; a save that
// fails does not keep the others from being saved.  Returns the failures,
// for the run to tell after every save.
std::vector<std::string> SaveDrawings(cad::CadSession& session, const RunOptions& options, Output& out) {
  std::vector<std::string> failures;
  if (!options.save.empty()) {
    platform::SetStopPlace("保存 " + options.save);
    if (auto doc = session.ActiveState(); !doc) {
      failures.push_back("没有可保存的图形");
    } else {
      try {
        doc->db().setView(doc->viewCenter, doc->viewHeight);  // reopens where the session left it
        cad::writeDxfFile(doc->db(), options.save);
      } catch (const std::exception& e) {
        failures.push_back("保存失败 " + options.save + ": " + e.what());
      }
    }
  }
  if (!options.saveAll.empty()) {
    auto more = SaveAllDrawings(session, options.saveAll, out);
    failures.insert(failures.end(), more.begin(), more.end());
  }
  return failures;
}

// The last lines of a run say why its status is not 0, on standard error
// too, the weightiest last: a drawing opened by repair (status 4), then each
// save that failed (status 1), so that a script reading only the transcript
// finds the cause where it looks.
void TellEnd(const RunOptions& options, bool recovered, const std::vector<std::string>& saveFailures, Output& out) {
  std::vector<std::string> lines;
  if (recovered)
    lines.push_back("图形 " + options.drawing + " 已损坏，经修复打开：检查和保存的是修复后的图形，不是原样的图形");
  lines.insert(lines.end(), saveFailures.begin(), saveFailures.end());
  for (const auto& line : lines) {
    out.Line(line);
    out.Error(line);
  }
}

int Run(const RunOptions& options, Output& out) {
  // A run is dated by the system's clock, or by SOURCE_DATE_EPOCH when it is
  // set: a value that names no moment is refused rather than ignored.
  if (std::string why; !platform::SourceDateEpoch(&why) && !why.empty()) {
    out.Error(why);
    return kRunUsage;
  }
  std::optional<SessionSteps> steps;
  {
    auto text = ReadSession(options.session, out);
    if (!text) return kRunFailed;
    steps.emplace(std::move(*text));
  }
  if (!CheckSession(options.session, *steps, out)) return kRunFailed;
  auto settings = StartSettings(options, out);
  if (!settings) return kRunFailed;
  std::optional<platform::ScriptedPlatform> holder;  // installs itself as the current services
  if (!StartPlatform(options, std::move(*settings), holder, out)) return kRunFailed;
  platform::ScriptedPlatform& ui = *holder;

  SessionUser user;
  user.onLine = [&out](const std::string& line) { out.Line(line); };
  cad::CadServer server(user);
  auto session = server.Start();
  // Drawing files named by Windows paths lie in the drive folders; a drive's
  // folder is made when a drawing is saved there first.
  session->nativePath = [&ui](const std::string& p) { return ui.paths.ForWriting(p); };
  AddProgramSearchFolders(*session);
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
      platform::SetStopPlace("");
    }
  } restore;

  bool recovered = false;
  if (!OpenDrawing(*session, options, out, &recovered)) return kRunFailed;
  bool unanswered = false;
  bool ok = RunSteps(*steps, *session, ui, user, !options.drives.empty(), out, &unanswered);
  const auto saveFailures = SaveDrawings(*session, options, out);
  TellEnd(options, recovered, saveFailures, out);
  ok = saveFailures.empty() && ok;
  if (options.processEndsAfter) new std::vector<cad::DocStatePtr>(session->States());  // kept to the end
  // A failure outweighs a drawing opened by repair, which outweighs a
  // question left unanswered (docs/headless-runner.md).
  return !ok ? kRunFailed : recovered ? kRunRepaired : unanswered ? kRunUnanswered : kRunDone;
}

}  // namespace

int RunSession(const RunOptions& options, std::ostream& outStream, std::ostream& err) {
  Output out(outStream, err, options.flushLines);
  try {
    return Run(options, out);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside any step (reading, checking, saving).
    out.Line("(内存不足，运行中止)");
    out.Error("内存不足，运行中止");
    return kRunFailed;
  }
}

}  // namespace dravik::app
