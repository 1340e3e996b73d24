// Scripted services for tests: every box, dialog, launch and mail is written
// into one transcript, and every answer comes from a queue the test filled.
//
//   platform::ScriptedPlatform ui;          // installed until it goes away
//   ui.boxes.Queue(platform::Answer::Yes);  // the answer to the next question
//   ui.inputs.Type("2");
//   ui.files.QueueOpen({"C:\\a\\x.dwg", "C:\\a\\y.dwg"});
//   RunTheCommand();
//   EXPECT_EQ(ui.boxes.shown.back().text, "没有留言信息！");
//   EXPECT_THAT(ui.transcript.Lines(), Contains("[Notepad] D:\\watch.txt"));
//   EXPECT_EQ(ui.launcher.texts.back().text, "…the report as it was shown…");
//
// A box with only an OK button needs no scripted answer.  Any other request
// that finds its queue empty throws ScriptError, naming what was asked, so a
// test never hangs on a window and never goes on with an invented answer.
// The headless runner chooses the lenient way instead (CancelUnanswered):
// such a request is cancelled as a user closing it would, and the
// transcript says so.
// Drive letters map to folders below a temporary folder of the test
// (removed at the end), so "d:\watch.txt" is real and can be read back.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/run_stop.h"
#include "platform/services.h"
#include "platform/terminal_text.h"
#include "platform/writer_turn.h"

namespace dravik::platform {

class ScriptError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Transcript {
 public:
  void Add(std::string line) {
    if (onLine) onLine(line);
    if (keepLines) lines_.push_back(std::move(line));
  }
  // Whether Lines() keeps what was added: the runner prints each line
  // (onLine) and keeps none, so that a long run's memory does not grow
  // with its transcript.
  bool keepLines = true;
  // Called with each line as it is added (the runner prints them).
  std::function<void(const std::string&)> onLine;
  // Called when a box, input box or file dialog found no answer left and
  // was cancelled (CancelUnanswered), with what it asked: the runner
  // lists these places at the end of its transcript.
  std::function<void(const std::string& what)> onUnanswered;
  void Unanswered(const std::string& what) {
    if (onUnanswered) onUnanswered(what);
  }
  const std::vector<std::string>& Lines() const { return lines_; }
  // All lines joined by "\n".
  std::string Text() const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

const char* IconName(Icon icon);
const char* ButtonsName(Buttons buttons);
const char* AnswerName(Answer answer);

class ScriptedBoxes : public MessageBoxes {
 public:
  explicit ScriptedBoxes(Transcript& t) : transcript_(t) {}
  Answer Show(const MessageBox& box) override;
  void Queue(Answer answer) { answers_.push_back(answer); }
  std::size_t Pending() const { return answers_.size(); }
  void DropPending() { answers_.clear(); }
  // "[MsgBox] 提示 | Critical OK | 没有留言信息！ -> OK"
  std::vector<MessageBox> shown;
  // A box with no answer left: false throws ScriptError, true closes it
  // (Cancel, or No where there is no Cancel).
  bool cancelUnanswered = false;

 private:
  Transcript& transcript_;
  std::deque<Answer> answers_;
};

class ScriptedInputs : public InputBoxes {
 public:
  explicit ScriptedInputs(Transcript& t) : transcript_(t) {}
  std::optional<std::string> Ask(const InputRequest& request) override;
  void Type(std::string text) { answers_.emplace_back(std::move(text)); }
  void Cancel() { answers_.emplace_back(std::nullopt); }
  std::size_t Pending() const { return answers_.size(); }
  void DropPending() { answers_.clear(); }
  // "[InputBox] 选择格式1-3 | 请输入文件格式: | 1 -> 2"
  std::vector<InputRequest> asked;
  // An input box with no answer left: false throws, true cancels it.
  bool cancelUnanswered = false;

 private:
  Transcript& transcript_;
  std::deque<std::optional<std::string>> answers_;
};

class ScriptedFiles : public FileDialogs {
 public:
  ScriptedFiles(Transcript& t, const PathMap& paths) : transcript_(t), paths_(paths) {}
  std::vector<std::string> OpenFiles(const OpenRequest& request) override;
  std::optional<std::string> SaveFile(const SaveRequest& request) override;
  std::optional<std::string> BrowseFolder(const std::string& prompt) override;

  // The user's choice in the next open dialog: existing files (Windows or
  // native paths); an empty list cancels.
  void QueueOpen(std::vector<std::string> files) { opens_.push_back(std::move(files)); }
  void QueueOpenCancel() { opens_.emplace_back(); }
  // The name typed into the next save dialog, or a cancel.  A name the
  // dialog refuses (a missing file where only existing files are accepted)
  // is recorded and the next queued answer is taken, as a user retyping.
  void QueueSave(std::string file) { saves_.emplace_back(std::move(file)); }
  void QueueSaveCancel() { saves_.emplace_back(std::nullopt); }
  void QueueFolder(std::string folder) { folders_.emplace_back(std::move(folder)); }
  void QueueFolderCancel() { folders_.emplace_back(std::nullopt); }

  std::size_t Pending() const { return opens_.size() + saves_.size() + folders_.size(); }
  void DropPending() {
    opens_.clear();
    saves_.clear();
    folders_.clear();
  }

  std::vector<OpenRequest> openRequests;
  std::vector<SaveRequest> saveRequests;
  std::vector<std::string> folderPrompts;
  // A dialog with no answer left: false throws, true cancels it.
  bool cancelUnanswered = false;

 private:
  bool Exists(const std::string& path) const;
  // The transcript line and result of a dialog no answer is left for.
  void Unanswered(const std::string& what);
  Transcript& transcript_;
  const PathMap& paths_;
  std::deque<std::vector<std::string>> opens_;
  std::deque<std::optional<std::string>> saves_;
  std::deque<std::optional<std::string>> folders_;
};

// Esc as the test presses it: now (until the next poll), held, or at a
// given poll of the key state.
class ScriptedKeys : public KeyLatch {
 public:
  explicit ScriptedKeys(Transcript& t) : transcript_(t) {}
  bool IsDown(int virtualKey) override;
  // Esc is pressed just before poll n (counting polls from 1).
  void PressEscAtPoll(int n) { escAtPoll_.insert(n); }
  int polls() const { return polls_; }
  // Presses still to come, counted from the next poll on; DropPending
  // forgets them.
  std::size_t Pending() const;
  void DropPending() { escAtPoll_.clear(); }

 private:
  Transcript& transcript_;
  std::set<int> escAtPoll_;
  int polls_ = 0;
};

class ScriptedLauncher : public Launcher {
 public:
  ScriptedLauncher(Transcript& t, const PathMap& paths) : transcript_(t), paths_(paths) {}
  bool OpenTextFile(const std::filesystem::path& file) override;
  bool OpenUrl(const std::string& url) override;
  bool OpenDocument(const std::filesystem::path& file) override;

  struct TextShown {
    std::filesystem::path file;
    std::string text;  // the file's text when it was shown ("" if it was missing)
    bool existed = false;
  };
  std::vector<TextShown> texts;
  std::vector<std::string> urls;
  std::vector<std::filesystem::path> documents;

 private:
  Transcript& transcript_;
  const PathMap& paths_;
};

class ScriptedSpreadsheet : public Spreadsheet {
 public:
  ScriptedSpreadsheet(Transcript& t, const Clock& clock, const PathMap& paths)
      : transcript_(t), clock_(clock), paths_(paths) {}
  std::unique_ptr<Worksheet> ActiveSheet(bool startIfNone) override;
  // The active sheet, emptied: the sheet just added, named after the
  // command and `now`.
  std::unique_ptr<Worksheet> AddSheet(bool startIfNone, const std::string& command) override;

  // The situation the command meets.
  bool running = true;
  bool hasWorkbook = true;
  int activeRow = 1;
  int activeColumn = 1;
  // When set, Finish also writes the sheet there as .xlsx: an added sheet
  // goes into the workbook beside those already there (AddXlsxSheet), the
  // active sheet replaces the workbook.  The transcript names the file.
  std::filesystem::path workbookFile;
  // How long a write waits for its turn at the workbook (WorkbookTurns).
  std::chrono::milliseconds workbookWait = kWriterWait;
  // Said after the file's name when the workbook lies where it will not
  // stay (the runner's temporary drive folders).
  std::string workbookNote;
  // How the transcript names the workbook: "D:\Dravik表格.xlsx: PATH" for
  // one in a drive folder, else the path of this machine; the note after.
  std::string WorkbookShown() const;
  // The next request finds no spreadsheet program running (whatever the
  // situation above); counts down one per request.
  int noProgramRequests = 0;

  // The active sheet's cells, as the commands left them.
  Cells cells;
  int sheetsAdded = 0;
  // The names of the sheets added, in order.
  std::vector<std::string> sheetTitles;
  bool started = false;
  int finished = 0;
  // Why each workbook write that failed failed, in order.
  std::vector<std::string> failures;
  // The name each added sheet was written into the workbook under, in
  // order: its title, with " (2)" when a run before or beside this one took
  // the name.
  std::vector<std::string> sheetsWritten;

 private:
  Transcript& transcript_;
  const Clock& clock_;  // names the sheets added
  const PathMap& paths_;
};

class ScriptedMail : public MailTransport {
 public:
  explicit ScriptedMail(Transcript& t) : transcript_(t) {}
  SendResult Send(const MailConfig& config, const MailMessage& message) override;
  // The next send fails with this reason.
  void FailNext(std::string error) { failures_.push_back(std::move(error)); }
  struct Sent {
    MailConfig config;
    MailMessage message;
    bool sent;
  };
  std::vector<Sent> sent;

 private:
  Transcript& transcript_;
  std::deque<std::string> failures_;
};

class ScriptedPlatform {
 public:
  // Drives below a fresh temporary folder (removed at the end), or below
  // the given folder (kept).
  ScriptedPlatform();
  explicit ScriptedPlatform(std::filesystem::path drivesRoot) : ScriptedPlatform(std::move(drivesRoot), false) {}
  ~ScriptedPlatform();
  ScriptedPlatform(const ScriptedPlatform&) = delete;
  ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

  Services services();

  // The lenient way of the headless runner: a box, input box or file
  // dialog with no answer left is cancelled instead of throwing.
  void CancelUnanswered();
  // Answers queued for boxes, input boxes, file dialogs and keys that no
  // request has taken yet; DropPending forgets them.
  std::size_t Pending() const;
  void DropPending();

  // The path of this machine for a Windows path of the test ("d:\watch.txt").
  std::filesystem::path Native(const std::string& windowsPath) const { return paths.ToNative(windowsPath); }

  Transcript transcript;
  MemorySettingsStore settings;
  PathMap paths;
  ScriptedBoxes boxes{transcript};
  ScriptedInputs inputs{transcript};
  ScriptedFiles files{transcript, paths};
  ScriptedKeys keys{transcript};
  ScriptedLauncher launcher{transcript, paths};
  // The system's, as in the program: a test that depends on the date sets
  // SOURCE_DATE_EPOCH (testsupport/reproducible_date.h).
  SystemClock clock;
  ScriptedSpreadsheet spreadsheet{transcript, clock, paths};
  ScriptedMail mail{transcript};

 private:
  ScriptedPlatform(std::filesystem::path drivesRoot, bool ownsRoot);
  bool ownsRoot_ = false;
  std::optional<TemporaryPath> temporaryRoot_;  // a run stopped meanwhile removes the folder
  Services previous_;
  std::filesystem::path previousProgramFolder_;
};

}  // namespace dravik::platform
