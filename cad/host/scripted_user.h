// The user at the CAD's command line, as a source of answers.  The drawing
// window answers from the mouse and keyboard; tests and the headless runner
// answer from a script (ScriptedUser), which also keeps a transcript of
// every prompt and message.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

class InputSource {
 public:
  virtual ~InputSource() = default;
  // The user's answer to a prompt shown on the command line.
  virtual Answer Ask(PromptKind kind, const std::string& prompt) = 0;
  // A line the command line prints (prompts of Utility::Prompt, echoes).
  virtual void Print(const std::string& text) = 0;
};

// Answers from a queue; an empty queue answers Esc, as a user who walked
// away would leave a prompt cancelled, and notes it in the transcript.
class ScriptedUser : public InputSource {
 public:
  void Queue(Answer a) { answers_.push_back(std::move(a)); }
  void Queue(std::initializer_list<Answer> as) {
    for (auto& a : as) answers_.push_back(a);
  }
  std::size_t Pending() const { return answers_.size(); }
  // Drops the answers no prompt took.
  void DropPending() { answers_.clear(); }

  Answer Ask(PromptKind kind, const std::string& prompt) override;
  void Print(const std::string& text) override;

  // Every prompt and printed line in order, the last kTranscriptLines of
  // them; prompts are prefixed "? ".  Kept in a deque: a long run of
  // strings (a parcel clipped after another) adds lines without moving the
  // ones it has, and drops the oldest, as the command line's journal
  // does, so that the transcript does not grow for the whole session (and
  // stays in the cache, see the journal).
  static constexpr std::size_t kTranscriptLines = 1000;
  const std::deque<std::string>& Transcript() const { return transcript_; }
  std::string TranscriptText() const;
  // The prompts alone, without the "? " prefix.
  std::vector<std::string> Prompts() const;
  // Called with each transcript line as it is added (the runner prints them).
  std::function<void(const std::string&)> onLine;

 private:
  void Note(const std::string& line);
  std::deque<Answer> answers_;
  std::deque<std::string> transcript_;
};

}  // namespace dravik::cad
