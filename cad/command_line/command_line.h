// The CAD's command line: what Document::SendCommand types into.
//
// A string sent is executed at once and in order.  It is cut into answers:
// a carriage return or a line feed ends one, and so does a blank except
// where a prompt takes text with blanks; "(" starts a LISP expression that
// runs to its closing parenthesis and is evaluated where it stands (at the
// command prompt its value is printed; at a prompt it is the answer); a
// double-quoted answer is plain text, blanks and parentheses included.  The first answer at the command
// prompt names a command ("_" and "'" in front are allowed and dropped).
//
// A command that still waits for answers when the string is used up asks
// the user (the session's input source: the drawing window, or a script),
// so that SendCommand returns with the command finished.  An Enter at the
// command prompt repeats the last command when it opens a string (a lone
// "\r" sent, or the user's Enter); Enters left over after a command that
// ended inside the same string are passed over.
//
// An unknown command is reported as the CAD reports it ("未知命令“X”。按 F1
// 查看帮助。") and nothing else happens.  The strings sent are kept in a
// journal (Journal()), the last kJournalEntries of them.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cad/command_line/lisp.h"
#include "cad/db/kept_log.h"
#include "cad/host/host_selection.h"
#include "cad/host/host_session.h"
#include "cad/host/input_text.h"

namespace dravik::cad {

// The rest of one string being executed.
class TokenStream {
 public:
  explicit TokenStream(std::string_view text = {}) : buf_(text) {}
  // Puts text in front of what is left (a script's lines).
  void Prepend(std::string_view text);
  bool Empty() const { return pos_ >= buf_.size(); }
  // The next answer; nullopt when the string is used up.  blanks: blanks
  // belong to the answer (only CR and LF end it).
  std::optional<std::string> Next(bool blanks);
  // The same answer in place: valid until the stream is next read or
  // prepended to (an object prompt reads every entity a string names).
  std::optional<std::string_view> NextView(bool blanks);
  // Whether the answer Next gave last is a LISP expression to evaluate: it
  // begins with "(" and did not stand in double quotes (a double-quoted
  // answer is plain text, a layer "(拟建)房屋" or a code the user typed).
  bool LastIsLisp(std::string_view token) const { return !lastQuoted_ && !token.empty() && token[0] == '('; }
  // Drops what is left (a command cancelled).
  void Clear() { pos_ = buf_.size(); }

 private:
  std::string buf_;
  std::size_t pos_ = 0;
  bool lastQuoted_ = false;
};

// Esc at a prompt: the command ends ("*取消*").
class CommandCancelled : public std::runtime_error {
 public:
  CommandCancelled() : std::runtime_error("*取消*") {}
};

// The keywords of a prompt, each a text that outlives the prompt (the
// commands' own literals), kept in place: a command string answers a
// prompt of ten options many times over (the join of every parcel), and a
// list of strings of its own cost more than the answer.
class KeywordList {
 public:
  static constexpr std::size_t kMost = 16;
  KeywordList() = default;
  // More than kMost is a command's mistake: std::length_error.
  KeywordList(std::initializer_list<std::string_view> words);
  const std::string_view* begin() const { return words_.data(); }
  const std::string_view* end() const { return words_.data() + count_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  std::array<std::string_view, kMost> words_{};
  std::size_t count_ = 0;
};

// What a prompt accepts.  The prompt is a text that outlives the request
// (a literal, or a string the caller holds while it asks).
struct Request {
  std::string_view prompt;
  bool point = false;      // a point: "x,y[,z]", "@dx,dy" or a pick
  bool number = false;     // a real number
  bool integer = false;    // a whole number (with number)
  bool text = false;       // any text
  bool blanks = false;     // the text keeps its blanks
  bool entity = false;     // one entity picked
  KeywordList keywords;    // "Previous", "Frames" ...: typed in full or by their capitals
  bool allowEnter = true;  // false: Enter asks again
};

struct Reply {
  enum class Kind { Enter, Point, Number, Keyword, Text, Entity };
  Kind kind = Kind::Enter;
  Point3 point;
  double number = 0;
  std::string text;  // the keyword as listed, or the text typed
  Handle entity = 0;
};

class CadCommandLine;

// A running command's view of the command line and the drawing.
class CommandContext {
 public:
  CommandContext(CadCommandLine& cl, const DocStatePtr& doc, TokenStream& tokens, const std::string& name);

  const std::string& name() const { return name_; }
  DocState& doc() { return *doc_; }
  const DocStatePtr& docPtr() const { return doc_; }
  Drawing& db() { return doc_->db(); }
  CadSession& session();
  CadCommandLine& commandLine() { return cl_; }
  TokenStream& tokens() { return tokens_; }
  void Print(std::string_view line);
  // A prompt and its answer as one line, put together where the line is
  // kept: a command string answers prompts by the dozen.
  void Print(std::string_view prompt, std::string_view answer);

  // --- answers: from the string while it lasts, then from the user ---
  Reply Ask(const Request& r);
  // Shorthands.  Enter gives nullopt where allowed; GetKeyword gives its
  // default (which may be empty) for Enter.
  std::optional<Point3> GetPoint(const std::string& prompt, bool allowEnter = false);
  std::string GetKeyword(std::string_view prompt, const KeywordList& keywords, std::string_view dflt);
  std::string GetText(const std::string& prompt, bool blanks);
  std::optional<double> GetNumber(const std::string& prompt, std::optional<double> dflt);
  // The object selection loop ("选择对象:").  Ends at an empty answer; a
  // selection answer of the user (window, crossing, handles, a pick, "p",
  // "all") completes it.  The result becomes the previous selection.
  // A command the user typed whose first question is this one takes what
  // is gripped, when anything is, without asking (TakeGripsFirst).
  std::vector<Handle> SelectObjects(const std::string& prompt = "选择对象: ");
  void TakeGripsFirst(bool on) { gripsFirst_ = on; }
  // One entity picked, nullopt when none (Enter, or nothing under the pick).
  std::optional<Handle> PickEntity(const std::string& prompt);
  std::optional<std::pair<Handle, Point3>> PickEntityAt(const std::string& prompt);

  // --- changes, recorded for UNDO ---
  Entity& Add(std::unique_ptr<Entity> e);
  void Erase(Entity& e);
  // Call before changing an entity in place.
  void Changing(Entity& e);
  UndoStep TakeUndoStep() { return std::move(step_); }
  // What the command made and erased itself, for the drawing to free once
  // the command is over.
  std::vector<Entity*> TakeUsedUp() { return std::move(usedUp_); }

  // A drawing file named by the command (Windows path), on this machine.
  std::filesystem::path NativePath(const std::string& path);

 private:
  std::optional<Reply> FromText(const std::string& text, const Request& r, bool fromUser);
  std::optional<Reply> FromLisp(std::string_view form, const Request& r, selection::Gathering* selection);
  void AddToSelection(selection::Gathering& sel, std::span<const Handle> found);
  void AddToSelection(selection::Gathering& sel, Handle one) { AddToSelection(sel, std::span<const Handle>(&one, 1)); }
  // The steps of SelectObjects: what is gripped taken as the selection
  // (empty when nothing is), a text sent in the string answered, the
  // user's one answer answered.
  std::vector<Handle> TakeGrips();
  void SelectTyped(selection::Gathering& sel, std::string_view typed);
  void SelectAnswered(selection::Gathering& sel, const Answer& a);
  // A word of the selection prompt sent in the string, answered (points
  // asked for as it needs them); false when the text is none.
  bool SelectionWord(selection::Gathering& sel, selection::Word word);

  CadCommandLine& cl_;
  DocStatePtr doc_;
  TokenStream& tokens_;
  std::string name_;
  UndoStep step_;
  std::vector<Entity*> usedUp_;
  std::optional<Point3> lastPoint_;
  bool gripsFirst_ = false;
};

using CommandHandler = std::function<void(CommandContext&)>;

// Commands by name (no case).
class CommandRegistry {
 public:
  void Add(std::initializer_list<std::string_view> names, CommandHandler handler);
  const CommandHandler* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, CommandHandler, std::less<>> byName_;  // names in capitals
};

// The host's own commands (host_commands.h, one file per family) and the
// surveying add-on's stand-ins (cass_stand_ins.cpp).
void RegisterHostCommands(CommandRegistry& r);
void RegisterCassCommands(CommandRegistry& r);

class CadCommandLine : public CommandLine {
 public:
  explicit CadCommandLine(CadSession& session);

  void Execute(const DocStatePtr& doc, const std::string& text) override;
  void ExecuteTyped(const DocStatePtr& doc, const std::string& text) override;
  std::shared_ptr<host::VlApplication> InterfaceObject(const std::string& version, const std::string& progId,
                                                       std::function<DocStatePtr()> activeDocument) override;

  struct JournalEntry {
    std::string document;  // the drawing's name
    std::string text;      // the string as sent
  };
  // A long run of strings (a clip sends several per parcel) keeps only
  // its last entries, so the journal does not grow for the whole session;
  // few enough that they stay in the processor's cache.  Its drawings'
  // names and strings are kept as printed lines are (KeptLines), entry i
  // the i-th line of each.
  static constexpr std::size_t kJournalEntries = 1000;
  // The journal read back: entries as copies, oldest first.
  class JournalView {
   public:
    std::size_t size() const { return texts_->size(); }
    JournalEntry operator[](std::size_t i) const { return {(*documents_)[i], (*texts_)[i]}; }
    JournalEntry front() const { return (*this)[0]; }
    JournalEntry back() const { return (*this)[size() - 1]; }

   private:
    friend class CadCommandLine;
    JournalView(const KeptLines& documents, const KeptLines& texts) : documents_(&documents), texts_(&texts) {}
    const KeptLines* documents_;
    const KeptLines* texts_;
  };
  JournalView Journal() const { return {journalDocuments_, journalTexts_}; }
  // The strings alone, in order.
  std::vector<std::string> Sent() const;
  // What the command line printed (also given to the input source): the
  // last kOutputLines lines, as a text window keeps its history; a long
  // run of strings does not keep every line it ever printed (and, as the
  // journal, keeps few enough to stay in the cache).
  static constexpr std::size_t kOutputLines = 1000;
  const KeptLines& Output() const { return output_; }

  CadSession& session() { return session_; }
  const CommandRegistry& registry() const { return registry_; }
  void Print(std::string_view line);
  void Print(std::string_view prompt, std::string_view answer);
  // Evaluates a LISP expression in a drawing; entsel asks through ctx.
  lisp::ValuePtr EvalLisp(const DocStatePtr& doc, const std::string& text, CommandContext* ctx);
  lisp::Environment& LispOf(DocState& doc);

 private:
  void RunCommand(const DocStatePtr& doc, TokenStream& tokens, const std::string& word);

  CadSession& session_;
  CommandRegistry registry_;
  KeptLines journalDocuments_{kJournalEntries};
  KeptLines journalTexts_{kJournalEntries};
  KeptLines output_{kOutputLines};
  bool typed_ = false;  // the string being executed was typed by the user
};

// The entities of model space in draw order, back to front.
std::vector<Entity*> DrawOrder(const DocState& doc);

}  // namespace dravik::cad
