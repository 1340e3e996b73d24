// The user at the CAD's command line, as a source of answers.  The drawing
// window answers from the mouse and keyboard; tests and the headless runner
// answer from a script (ScriptedUser), which also keeps a transcript of
// every prompt and message.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cad/db/kept_log.h"
#include "shell/host/value_types.h"

namespace dravik::cad {

// What a prompt asks for; an input source may answer only some kinds.
enum class PromptKind { Point, Corner, Entity, String, Real, Integer, Distance, Keyword, Selection };

// One answer of the user.
struct Answer {
  enum class Kind {
    Point,     // a picked point (point)
    Entity,    // an entity picked by its handle (text) at point
    EntityAt,  // an entity picked at a point in the drawing (point)
    Text,      // typed text; also answers number prompts, read strictly
    Enter,     // Enter alone: empty answer
    Esc,       // the prompt cancelled
    Window,    // on-screen selection: a window from point to point2
    Crossing,  // on-screen selection: a crossing window
    Handles,   // on-screen selection: these entities
  };
  Kind kind = Kind::Enter;
  host::Point3 point;
  host::Point3 point2;
  std::string text;
  std::vector<std::string> handles;

  static Answer AtPoint(host::Point3 p) { return {Kind::Point, p, {}, {}, {}}; }
  static Answer Typed(std::string s) { return {Kind::Text, {}, {}, std::move(s), {}}; }
  static Answer Pick(std::string handle, host::Point3 at = {}) { return {Kind::Entity, at, {}, std::move(handle), {}}; }
  static Answer PickAt(host::Point3 p) { return {Kind::EntityAt, p, {}, {}, {}}; }
  static Answer EnterKey() { return {}; }
  static Answer EscKey() { return {Kind::Esc, {}, {}, {}, {}}; }
  static Answer WindowSel(host::Point3 a, host::Point3 b) { return {Kind::Window, a, b, {}, {}}; }
  static Answer CrossingSel(host::Point3 a, host::Point3 b) { return {Kind::Crossing, a, b, {}, {}}; }
  static Answer HandleSel(std::vector<std::string> h) { return {Kind::Handles, {}, {}, {}, std::move(h)}; }
};

// Answers in order, kept about as small as the session lines that give
// them (a kind's byte and what the answer holds): a session of millions of
// short answers ("esc") costs a few bytes each, not an Answer each.  Read
// one after the other (Next) or, for tests, by index.
class AnswerList {
 public:
  void push_back(const Answer& a);
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The i-th answer, read from the first (a test's look; Next reads on).
  Answer operator[](std::size_t i) const;
  Answer at(std::size_t i) const;
  void clear();
  // The answers not read yet, and the next one.
  std::size_t Unread() const { return count_ - read_; }
  Answer Next();
  // The unread answers of another list after these.
  void append(const AnswerList& other);

 private:
  Answer Decode(std::size_t& at) const;
  std::string bytes_;
  std::size_t count_ = 0;
  std::size_t read_ = 0;    // answers read by Next
  std::size_t readAt_ = 0;  // where the next one starts
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // The user's answer to a prompt shown on the command line.
  virtual Answer Ask(PromptKind kind, const std::string& prompt) = 0;
  // A line the command line prints (prompts of Utility::Prompt, echoes).
  virtual void Print(std::string_view text) = 0;
};

// Answers from a queue; an empty queue answers Esc, as a user who walked
// away would leave a prompt cancelled, and notes it in the transcript.
class ScriptedUser : public InputSource {
 public:
  void Queue(const Answer& a) { answers_.push_back(a); }
  void Queue(std::initializer_list<Answer> as) {
    for (auto& a : as) answers_.push_back(a);
  }
  // A whole list of answers, taken after those queued before.
  void Queue(AnswerList&& as) {
    if (answers_.empty())
      answers_ = std::move(as);
    else
      answers_.append(as);
  }
  std::size_t Pending() const { return answers_.Unread(); }
  // Drops the answers no prompt took.
  void DropPending() { answers_.clear(); }

  Answer Ask(PromptKind kind, const std::string& prompt) override;
  void Print(std::string_view text) override;

  // Every prompt and printed line in order, the last kTranscriptLines of
  // them; prompts are prefixed "? ".  A long run of strings (a parcel
  // clipped after another) writes each new line in the oldest one's place,
  // as the command line's journal does, so that the transcript does not
  // grow for the whole session (and stays in the cache, see the journal).
  static constexpr std::size_t kTranscriptLines = 1000;
  const KeptLines& Transcript() const { return transcript_; }
  std::string TranscriptText() const;
  // The prompts alone, without the "? " prefix.
  std::vector<std::string> Prompts() const;
  // Called with each transcript line as it is added (the runner prints them).
  std::function<void(const std::string&)> onLine;

 private:
  // Adds the line `first` + `second`.
  void Note(std::string_view first, std::string_view second = {});
  AnswerList answers_;
  KeptLines transcript_{kTranscriptLines};
};

}  // namespace dravik::cad
