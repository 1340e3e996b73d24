/*
 * Answers the program's boxes, dialogs, key polls, launches, spreadsheet requests and mails from
 * memory, so that commands run with no user and no other program. A request that needs an answer
 * takes the front of a queue, and what came of it goes to the shared transcript. An empty queue
 * either throws or cancels, by the flag cancelUnanswered. ScriptedPlatform ties the services
 * together: it installs them when made, maps the drives to one folder, and puts the former
 * services back when destroyed. The services hold references to its transcript, paths and clock,
 * so none may outlive it.
 */
#include "platform/scripted.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/text_file.h"

namespace dravik::platform {

namespace fs = std::filesystem;

// The newline goes before a line, and only once there is text, so "a" and "b" give "a\nb" with no
// newline at the end.
std::string Transcript::Text() const {
  std::string out;
  for (const auto& line : lines_) out += (out.empty() ? "" : "\n") + line;
  return out;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when one is added; a value outside the list gives "?". The names become part of transcript
// lines, so changing one changes what tests compare.
const char* IconName(Icon icon) {
  switch (icon) {
    case Icon::None:
      return "NoIcon";
    case Icon::Information:
      return "Information";
    case Icon::Exclamation:
      return "Exclamation";
    case Icon::Critical:
      return "Critical";
    case Icon::Question:
      return "Question";
  }
  return "?";
}

const char* ButtonsName(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return "OK";
    case Buttons::OkCancel:
      return "OKCancel";
    case Buttons::YesNo:
      return "YesNo";
    case Buttons::YesNoCancel:
      return "YesNoCancel";
  }
  return "?";
}

const char* AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Ok:
      return "OK";
    case Answer::Cancel:
      return "Cancel";
    case Answer::Yes:
      return "Yes";
    case Answer::No:
      return "No";
  }
  return "?";
}

namespace {

// Tells whether a box with these buttons can give this answer. Show uses it to reject a scripted
// answer, and to choose between Cancel and No when it closes an unanswered box.
bool Offers(Buttons buttons, Answer a) {
  switch (buttons) {
    case Buttons::Ok:
      return a == Answer::Ok;
    case Buttons::OkCancel:
      return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo:
      return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel:
      // Chosen by exclusion: of the four answers this leaves Yes, No and Cancel. An answer added
      // to the enum would be accepted here unless this line changes too.
      return a != Answer::Ok;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : "; ") + i;
  return out;
}

std::string FiltersText(const std::vector<FileFilter>& filters) {
  std::string out;
  for (const auto& f : filters) out += (out.empty() ? "" : ", ") + f.name + " (" + f.patterns + ")";
  return out;
}

}  // namespace

// The box is recorded before its answer is looked for, so `shown` has it even when this throws. A
// box with a choice must find an answer that its buttons offer; one with OK alone never fails for
// want of one.
Answer ScriptedBoxes::Show(const MessageBox& box) {
  shown.push_back(box);
  const std::string title = box.title.empty() ? kProgramTitle : box.title;
  const std::string what = "[MsgBox] " + title + " | " + IconName(box.icon) + " " + ButtonsName(box.buttons) + " | " +
                           TranscriptText(box.text);
  Answer answer = Answer::Ok;
  if (box.buttons == Buttons::Ok) {
    // An OK box takes an answer only if the next one is Ok. With Yes alone queued, an OK box
    // followed by a Yes/No box leaves the Yes for the second; with Ok then Yes queued, each box
    // takes its own.
    if (!answers_.empty() && answers_.front() == Answer::Ok) answers_.pop_front();
  } else {
    if (answers_.empty() && cancelUnanswered) {
      // Closed with its close box: Cancel where there is one, else No.
      const Answer closed = Offers(box.buttons, Answer::Cancel) ? Answer::Cancel : Answer::No;
      transcript_.Add(what + " -> " + AnswerName(closed) + " (no answer scripted)");
      transcript_.Unanswered(what);
      return closed;
    }
    if (answers_.empty()) {
      // Written before the throw, so the transcript ends with the box that stopped the run.
      transcript_.Add(what + " -> (no answer scripted)");
      throw ScriptError("no answer scripted for the box: " + what);
    }
    answer = answers_.front();
    answers_.pop_front();
    // The answer has left the queue by now, and the throw comes before the transcript line, so a
    // mismatch shows only in the error's text.
    if (!Offers(box.buttons, answer))
      throw ScriptError(std::string("scripted answer ") + AnswerName(answer) + " is not a button of " + what);
  }
  transcript_.Add(what + " -> " + AnswerName(answer));
  return answer;
}

// A queued nullopt is a cancel, while a queued empty string is an answer with no text; the caller
// gets the two as different results. An empty queue is a third case, settled first by the flag.
std::optional<std::string> ScriptedInputs::Ask(const InputRequest& request) {
  asked.push_back(request);
  const std::string title = request.title.empty() ? kProgramTitle : request.title;
  const std::string what =
      "[InputBox] " + title + " | " + TranscriptText(request.prompt) + " | " + TranscriptText(request.defaultText);
  if (answers_.empty() && cancelUnanswered) {
    transcript_.Add(what + " -> (cancel) (no answer scripted)");
    transcript_.Unanswered(what);
    return std::nullopt;
  }
  if (answers_.empty()) {
    transcript_.Add(what + " -> (no answer scripted)");
    throw ScriptError("no answer scripted for the input box: " + what);
  }
  auto answer = answers_.front();
  answers_.pop_front();
  transcript_.Add(what + " -> " + (answer ? TranscriptText(*answer) : std::string("(cancel)")));
  return answer;
}

// Returns only when cancelUnanswered is set; the caller then gives back its own form of a cancel,
// an empty list or nullopt. Otherwise it throws, and the caller's return is not reached.
void ScriptedFiles::Unanswered(const std::string& what) {
  if (cancelUnanswered) {
    transcript_.Add(what + " -> (cancel) (no answer scripted)");
    transcript_.Unanswered(what);
    return;
  }
  transcript_.Add(what + " -> (no answer scripted)");
  throw ScriptError("no answer scripted for the " + what);
}

bool ScriptedFiles::Exists(const std::string& path) const {
  std::error_code ec;
  // With the error_code a path that cannot be examined counts as missing instead of throwing. A
  // folder is not a regular file, so it counts as missing too.
  return fs::is_regular_file(paths_.ToNative(path), ec);
}

// Goes through the queued choices until one is accepted or cancels. Each pass takes one entry or
// leaves, so the loop ends at the latest when the queue is empty. With a missing file queued first
// and an existing one second, the transcript gets a "refused" line and then the accepted one, both
// for a single request.
std::vector<std::string> ScriptedFiles::OpenFiles(const OpenRequest& request) {
  openRequests.push_back(request);
  const std::string what =
      "[OpenDialog] " + request.title + " | " + FiltersText(request.filters) + (request.multiple ? " | multiple" : "");
  for (;;) {
    if (opens_.empty()) {
      Unanswered(what);
      return {};
    }
    auto files = opens_.front();
    opens_.pop_front();
    if (files.empty()) {
      transcript_.Add(what + " -> (cancel)");
      return {};
    }
    // Several files for a single-file dialog are a mistake in the script, not something a user
    // could retype, so this throws even in the lenient mode.
    if (!request.multiple && files.size() > 1)
      throw ScriptError("several files scripted for a single-file open dialog: " + what);
    // One missing file refuses the whole choice; the files that do exist are not returned on their
    // own.
    bool allExist = true;
    for (const auto& f : files) allExist = allExist && Exists(f);
    if (!allExist) {
      transcript_.Add(what + " -> refused (file not found): " + Joined(files));
      continue;
    }
    transcript_.Add(what + " -> " + Joined(files));
    return files;
  }
}

// Works through its queue as OpenFiles does, but a name is refused only when the request wants an
// existing file. Otherwise a new name is returned unchecked, and nothing is created here.
std::optional<std::string> ScriptedFiles::SaveFile(const SaveRequest& request) {
  saveRequests.push_back(request);
  const std::string what = "[SaveDialog] " + request.title + " | " + FiltersText(request.filters) +
                           (request.fileMustExist ? " | existing files only" : "");
  for (;;) {
    if (saves_.empty()) {
      Unanswered(what);
      return std::nullopt;
    }
    auto file = saves_.front();
    saves_.pop_front();
    if (!file) {
      transcript_.Add(what + " -> (cancel)");
      return std::nullopt;
    }
    if (request.fileMustExist && !Exists(*file)) {
      transcript_.Add(what + " -> refused (file not found): " + *file);
      continue;
    }
    transcript_.Add(what + " -> " + *file);
    return file;
  }
}

std::optional<std::string> ScriptedFiles::BrowseFolder(const std::string& prompt) {
  folderPrompts.push_back(prompt);
  const std::string what = "[FolderBrowser] " + prompt;
  if (folders_.empty()) {
    Unanswered(what);
    return std::nullopt;
  }
  auto folder = folders_.front();
  folders_.pop_front();
  // The folder is handed on as scripted, with no check that it exists.
  transcript_.Add(what + " -> " + (folder ? *folder : std::string("(cancel)")));
  return folder;
}

bool ScriptedKeys::IsDown(int vk) {
  // Polls of any key count, but a press takes place only if the poll with its number asks for Esc.
  // After PressEscAtPoll(3), a third poll that asks for another key passes the press by.
  ++polls_;
  if (vk == kVkEscape && escAtPoll_.count(polls_)) {
    // Pressed and released before the latch is asked, so that this poll can report the press and
    // Esc is not left held.
    NotePress(kVkEscape);
    NoteRelease(kVkEscape);
    transcript_.Add("[Key] Esc pressed before poll " + std::to_string(polls_));
  }
  return KeyLatch::IsDown(vk);
}

std::size_t ScriptedKeys::Pending() const {
  std::size_t n = 0;
  // Presses stay in the set after their poll, so its size would count too many. With presses at 2
  // and 5 and three polls made, only 5 is still to come and the result is 1.
  for (int at : escAtPoll_) n += at > polls_;
  return n;
}

bool ScriptedLauncher::OpenTextFile(const fs::path& file) {
  TextShown shown{file, {}, false};
  // The text is read now, so the record keeps what was shown even if a command later overwrites or
  // deletes the file. A file that cannot be read is still recorded, with `existed` false, and the
  // call succeeds.
  if (auto text = ReadText(file)) {
    shown.text = std::move(*text);
    shown.existed = true;
  }
  texts.push_back(shown);
  transcript_.Add("[Notepad] " + paths_.ToWindows(file) + (shown.existed ? "" : " (missing)"));
  return true;
}

bool ScriptedLauncher::OpenUrl(const std::string& url) {
  urls.push_back(url);
  transcript_.Add("[Browser] " + url);
  return true;
}

bool ScriptedLauncher::OpenDocument(const fs::path& file) {
  documents.push_back(file);
  transcript_.Add("[Document] " + paths_.ToWindows(file));
  return true;
}

namespace {

// A sheet that keeps its cells in the owning spreadsheet, so they can be read after the sheet is
// gone; the owner must outlive it. An empty title means the active sheet, any other a sheet that
// was added, and Finish chooses how to write by it.
class ScriptedSheet : public Worksheet {
 public:
  ScriptedSheet(ScriptedSpreadsheet& owner, Transcript& t, std::string title = {})
      : owner_(owner), transcript_(t), title_(std::move(title)) {}
  int ActiveRow() const override { return owner_.activeRow; }
  int ActiveColumn() const override { return owner_.activeColumn; }
  void SetCell(int row, int column, CellValue value) override {
    owner_.cells[{row, column}] = std::move(value);
    // Counts calls, not cells: setting the same cell twice adds 2 to the number in the transcript.
    ++written_;
  }
  // With no workbook file this succeeds without touching the disk. Otherwise the active sheet is
  // written by WriteXlsx and an added one by AddXlsxSheet, which can change `title` to the name
  // used. `finished` goes up even when the write fails.
  bool Finish(std::string* error) override {
    ++owner_.finished;
    std::string why;
    const WorkbookTurns turns{owner_.workbookWait, true};
    std::string title = title_;
    const bool written = owner_.workbookFile.empty() ? true
                         : title_.empty()
                             ? WriteXlsx(owner_.workbookFile, owner_.cells, &why, {}, turns)
                             : AddXlsxSheet(owner_.workbookFile, title_, owner_.cells, &why, &title, turns);
    // A sheet written into a file is named as the workbook took it (" (2)"
    // when a run before, or beside, this one took the name).
    if (written && !title_.empty() && !owner_.workbookFile.empty()) {
      // Searched from the end, because two sheets added with the same title would both match and
      // the latest is meant. title_ still holds the name asked for, which is what the list has
      // until now.
      for (auto it = owner_.sheetTitles.rbegin(); it != owner_.sheetTitles.rend(); ++it)
        if (*it == title_) {
          *it = title;
          break;
        }
      owner_.sheetsWritten.push_back(title);
      transcript_.Add("[Spreadsheet] new sheet " + title);
    }
    if (!written) {
      // The reason is kept here as well as in `error`, which may be null.
      owner_.failures.push_back(why);
      transcript_.Add("[Spreadsheet] nothing written: " + why);
      if (error) *error = why;
      return false;
    }
    transcript_.Add("[Spreadsheet] " + std::to_string(written_) + " cells written" +
                    (owner_.workbookFile.empty() ? std::string() : ": " + owner_.WorkbookShown()));
    return true;
  }

 private:
  ScriptedSpreadsheet& owner_;
  Transcript& transcript_;
  std::string title_;
  int written_ = 0;
};

}  // namespace

std::string ScriptedSpreadsheet::WorkbookShown() const {
  const std::string windows = paths_.ToWindows(workbookFile);
  const std::string native = workbookFile.string();
  return (windows == native ? native : windows + ": " + native) + workbookNote;
}

// Checks for a one-time absence, then the program, then the workbook, and gives null at the first
// that is missing. Starting the program gives null too, as it opens no workbook: a first request
// with startIfNone logs "started, no workbook", a second "no active sheet", until hasWorkbook is
// set.
std::unique_ptr<Worksheet> ScriptedSpreadsheet::ActiveSheet(bool startIfNone) {
  if (noProgramRequests > 0) {
    // This request alone finds none; a program it starts has no workbook.
    --noProgramRequests;
    transcript_.Add(startIfNone ? "[Spreadsheet] not running; started, no workbook" : "[Spreadsheet] not running");
    return nullptr;
  }
  if (!running) {
    if (!startIfNone) {
      transcript_.Add("[Spreadsheet] not running");
      return nullptr;
    }
    running = true;
    started = true;
    hasWorkbook = false;
    transcript_.Add("[Spreadsheet] started, no workbook");
    return nullptr;
  }
  if (!hasWorkbook) {
    transcript_.Add("[Spreadsheet] no active sheet");
    return nullptr;
  }
  return std::make_unique<ScriptedSheet>(*this, transcript_);
}

std::unique_ptr<Worksheet> ScriptedSpreadsheet::AddSheet(bool startIfNone, const std::string& command) {
  // Asks for the active sheet only for its checks and transcript lines, and drops it at once. On
  // null nothing has been cleared, so the cells of an earlier sheet stay.
  if (!ActiveSheet(startIfNone)) return nullptr;
  // All sheets share this one map, so without the clearing the new sheet would start with the
  // cells of the one before.
  cells.clear();
  activeRow = activeColumn = 1;
  ++sheetsAdded;
  sheetTitles.push_back(SheetTitle(command, clock_.Now()));
  // Into a file, the sheet's name is known when it is written (Finish).
  if (workbookFile.empty()) transcript_.Add("[Spreadsheet] new sheet " + sheetTitles.back());
  return std::make_unique<ScriptedSheet>(*this, transcript_, sheetTitles.back());
}

SendResult ScriptedMail::Send(const MailConfig& config, const MailMessage& message) {
  SendResult r;
  // Each queued reason fails one send, in order; after that sends succeed. Failed attempts are
  // recorded in `sent` as well, so its size counts attempts and the flag tells them apart.
  if (!failures_.empty()) {
    r.error = failures_.front();
    failures_.pop_front();
  } else {
    r.sent = true;
  }
  sent.push_back({config, message, r.sent});
  transcript_.Add("[Mail] " + config.sender + " -> " + config.recipient + " | " + message.subject + " | " +
                  TranscriptText(message.body) + (r.sent ? "" : " -> failed: " + r.error));
  return r;
}

namespace {

// The drive folders of a run without --drives: "dravik-drive-PID-XXXXXX",
// so that a later run can tell those of a run killed before it could
// remove them, and removes them.
fs::path MakeTempRoot() {
  const fs::path tmp = fs::temp_directory_path();
  RemoveLeftoversOfDeadRuns(tmp, "dravik-drive-");
  std::string tmpl = (tmp / ("dravik-drive-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  // mkdtemp replaces the X's in the string itself, so afterwards `tmpl` holds the real folder
  // name; that is why it is neither const nor a temporary.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder for the drives");
  return tmpl;
}

}  // namespace

ScriptedPlatform::ScriptedPlatform() : ScriptedPlatform(MakeTempRoot(), true) {}

ScriptedPlatform::ScriptedPlatform(fs::path drivesRoot, bool ownsRoot)
    : paths(std::move(drivesRoot)), ownsRoot_(ownsRoot) {
  if (ownsRoot_) temporaryRoot_.emplace(paths.root(), TemporaryPath::Kind::Folder);
  // The members are all built by now, so the pointers handed out are valid. What was installed
  // before is kept for the destructor.
  previous_ = Install(services());
  std::error_code ec;
  // The error_code keeps a failed creation from throwing a filesystem error: leaving the
  // constructor here would skip the destructor, and the installed services would point at a dead
  // object.
  fs::create_directories(paths.root() / "program", ec);
  previousProgramFolder_ = ProgramFolderSet();
  SetProgramFolder(paths.root() / "program");
}

// Restores the former services before the members they replace are destroyed. Platforms that
// overlap must go in the reverse order of their making, as each puts back what it found.
// temporaryRoot_ is destroyed after this body, so a stop during remove_all still removes the
// folder.
ScriptedPlatform::~ScriptedPlatform() {
  SetProgramFolder(previousProgramFolder_);
  Install(std::move(previous_));
  if (ownsRoot_) {
    std::error_code ec;
    fs::remove_all(paths.root(), ec);
  }
}

void ScriptedPlatform::CancelUnanswered() {
  boxes.cancelUnanswered = true;
  inputs.cancelUnanswered = true;
  files.cancelUnanswered = true;
}

std::size_t ScriptedPlatform::Pending() const {
  // Failures queued for mail and noProgramRequests are not counted, and DropPending leaves them
  // alone.
  return boxes.Pending() + inputs.Pending() + files.Pending() + keys.Pending();
}

void ScriptedPlatform::DropPending() {
  boxes.DropPending();
  inputs.DropPending();
  files.DropPending();
  keys.DropPending();
}

Services ScriptedPlatform::services() {
  // Non-owning pointers: the scripted services live as long as this object.
  auto view = [](auto& member) {
    // The aliasing constructor with an empty owner: get() gives the member's address, use_count()
    // is 0 and nothing is ever deleted. `member` is a reference, so its type must be stripped to
    // name the element type.
    return std::shared_ptr<std::remove_reference_t<decltype(member)>>(std::shared_ptr<void>(), &member);
  };
  Services s;
  s.settings = view(settings);
  s.boxes = view(boxes);
  s.inputs = view(inputs);
  s.files = view(files);
  s.keys = view(keys);
  s.launcher = view(launcher);
  s.paths = view(paths);
  s.spreadsheet = view(spreadsheet);
  s.mail = view(mail);
  s.clock = view(clock);
  return s;
}

}  // namespace dravik::platform
