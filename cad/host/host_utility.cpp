// Prompts on the command line, answered by the session's input source.
#include <algorithm>
#include <cmath>

#include "cad/db/entities.h"
#include "cad/host/host_internal.h"
#include "cad/host/host_session.h"
#include "cad/host/input_text.h"
#include "cad/host/object_snap.h"

namespace dravik::cad {

using host::Raise;

namespace {

// Only spaces are cut, so a tab stays part of the text. A text of nothing but blanks gives the
// empty string, tested before substr because both searches then return npos. "  L " has a = 2 and
// b = 2 and gives "L".
std::string TrimBlanks(const std::string& s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// A number typed at a prompt: all of the text must be the number.
bool ParseNumber(const std::string& text, double& out) { return ParseNumberText(text, out); }

// "x,y" or "x,y,z" typed at a point prompt.
bool ParsePoint(const std::string& text, host::Point3& out) {
  // The text is parsed into a local point, so a failed parse leaves the caller's point as it was.
  Point3 p;
  if (!ParsePointText(text, p)) return false;
  out = ToHost(p);
  return true;
}

// Each Get method takes the pending rules once, then asks until an answer can be returned or an
// error is raised. The document state is held weakly and locked inside the calls that need it, so
// this object does not keep a document alive.
class UtilityImpl : public host::Utility {
 public:
  explicit UtilityImpl(std::weak_ptr<DocState> s) : s_(std::move(s)) {}

  // The base point has no influence on the answer. GetPoint and GetCorner differ only in the
  // prompt kind they hand to the input source.
  host::Point3 GetPoint(const std::optional<host::Point3>&, const std::string& prompt) override {
    return askPoint(PromptKind::Point, prompt);
  }
  host::Point3 GetCorner(const host::Point3&, const std::string& prompt) override {
    return askPoint(PromptKind::Corner, prompt);
  }
  host::EntityPtr GetEntity(host::Point3& picked, const std::string& prompt) override {
    auto s = Lock(s_);
    // Taken before the loop, so a repeated question keeps the same keywords, and the rules are
    // used up even when the method ends by raising.
    Rules rules = takeRules();
    for (;;) {
      Answer a = input().Ask(PromptKind::Entity, prompt);
      // Raise does not return, so the cases that end in it cannot fall through to the next one.
      switch (a.kind) {
        case Answer::Kind::Esc:
          Raise(host::kUserCancelled, "*取消*");
        case Answer::Kind::Enter:
          Raise(host::kE_FAIL, "未选择对象");
        case Answer::Kind::Entity: {
          Entity* e = s->db().entityByHandle(a.text);
          if (!e) Raise(host::kE_FAIL, "未选择对象");
          picked = a.point;
          return MakeEntity(s, *e);
        }
        case Answer::Kind::EntityAt:
        case Answer::Kind::Point: {
          // A picked position is turned into an entity by a temporary selection set. The probe
          // fills the shared data in set, and the first item found is the answer.
          auto set = std::make_shared<DocState::SetData>();
          host::SelectionSetPtr probe = MakeSelectionSet(s, set);
          std::vector<Handle> previous = s->previousSelection;
          probe->SelectAtPoint(a.point);
          // Restored before the test for an empty result, so a pick that hits nothing also leaves
          // the earlier selection in place.
          s->previousSelection = previous;  // a single pick is no selection set
          if (set->items.empty()) Raise(host::kE_FAIL, "未选择对象");
          picked = a.point;
          return MakeEntity(s, *s->db().entityByHandle(set->items.front()));
        }
        case Answer::Kind::Text:
          // matchKeyword has stored the keyword in lastInput by the time this raises, so a caller
          // that catches kUserKeyword can read it with GetInput.
          if (matchKeyword(rules, a.text)) Raise(host::kUserKeyword, "输入了关键字");
          input().Print("需要选择对象。");
          continue;
        default:
          input().Print("需要选择对象。");
          continue;
      }
    }
  }
  std::string GetString(bool allowBlanks, const std::string& prompt) override {
    Lock(s_);
    // This prompt uses neither keywords nor bits, but the rules must still be consumed, or they
    // would apply to the prompt after it.
    takeRules();
    Answer a = input().Ask(PromptKind::String, prompt);
    if (a.kind == Answer::Kind::Esc) Raise(host::kUserCancelled, "*取消*");
    if (a.kind != Answer::Kind::Text) return {};
    if (allowBlanks) return a.text;
    // Without blanks the answer ends at the first blank, as the space bar
    // acts as Enter there.
    std::string t = a.text.substr(0, a.text.find(' '));
    return t;
  }
  double GetReal(const std::string& prompt) override { return askNumber(PromptKind::Real, prompt, false); }
  int GetInteger(const std::string& prompt) override {
    // The cast loses nothing: with integer set, askNumber returns only whole numbers from -32767
    // to 32767.
    return static_cast<int>(askNumber(PromptKind::Integer, prompt, true));
  }
  double GetDistance(const std::optional<host::Point3>& base, const std::string& prompt) override {
    Lock(s_);
    Rules rules = takeRules();
    for (;;) {
      Answer a = input().Ask(PromptKind::Distance, prompt);
      if (a.kind == Answer::Kind::Esc) Raise(host::kUserCancelled, "*取消*");
      if (a.kind == Answer::Kind::Enter) Raise(host::kE_FAIL, "空输入");
      // A picked point counts only when there is a base to measure from, and z is left out. Base
      // (0,0) and pick (3,4) give 5; without a base the question is repeated.
      if (a.kind == Answer::Kind::Point && base) return std::hypot(a.point.x - base->x, a.point.y - base->y);
      double d;
      if (a.kind == Answer::Kind::Text) {
        // The number is tried first, so a keyword that reads as a number cannot be chosen here.
        if (ParseNumber(a.text, d)) return d;
        if (matchKeyword(rules, a.text)) Raise(host::kUserKeyword, "输入了关键字");
      }
      input().Print("需要数值距离或两点。");
    }
  }
  // Replaces whatever rules were pending. Keywords are separated by spaces and a run of spaces
  // adds no empty keyword: "Line  Arc" gives "Line" and "Arc".
  void InitializeUserInput(int bits, const std::string& keywords) override {
    auto s = Lock(s_);
    auto& rules = s->inputRules;
    rules.bits = bits;
    rules.keywords.clear();
    std::size_t start = 0;
    while (start < keywords.size()) {
      std::size_t sp = keywords.find(' ', start);
      std::string k = keywords.substr(start, sp - start);
      if (!k.empty()) rules.keywords.push_back(k);
      // Needed before the step below: npos + 1 wraps to 0 and the scan would start over without
      // end.
      if (sp == std::string::npos) break;
      start = sp + 1;
    }
  }
  std::string GetKeyword(const std::string& prompt) override {
    Lock(s_);
    Rules rules = takeRules();
    for (;;) {
      Answer a = input().Ask(PromptKind::Keyword, prompt);
      if (a.kind == Answer::Kind::Esc) Raise(host::kUserCancelled, "*取消*");
      if (a.kind == Answer::Kind::Enter) {
        // With bit 1 set an empty answer is refused and the question repeated; otherwise Enter
        // returns an empty string.
        if (rules.bits & 1) {
          input().Print("需要关键字。");
          continue;
        }
        return {};
      }
      if (a.kind == Answer::Kind::Text) {
        // Returns the keyword as the rules spell it, not as it was typed: "x" for "eXit" gives
        // "eXit".
        if (matchKeyword(rules, a.text)) return Lock(s_)->lastInput;
        if (rules.keywords.empty()) return a.text;
      }
      input().Print("无效的选项关键字。");
    }
  }
  std::string GetInput() override { return Lock(s_)->lastInput; }
  void Prompt(const std::string& message) override {
    Lock(s_);
    input().Print(message);
  }
  host::Point3 PolarPoint(const host::Point3& p, double angle, double distance) const override {
    // The angle is in radians from the X axis, and z is carried over from p unchanged.
    return {p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z};
  }
  double AngleFromXAxis(const host::Point3& from, const host::Point3& to) const override {
    // atan2 gives -pi to pi, and the next line lifts negative angles by a full turn. Straight down
    // is -pi/2 and becomes 3pi/2.
    double a = std::atan2(to.y - from.y, to.x - from.x);
    return a < 0 ? a + 2 * kPi : a;
  }

 private:
  using Rules = DocState::InputRules;
  // The rules of InitializeUserInput apply to the next prompt only.
  Rules takeRules() {
    auto s = Lock(s_);
    Rules r = std::move(s->inputRules);
    // A moved-from object may still hold its old bits, so fresh rules are assigned to make sure
    // nothing reaches a later prompt.
    s->inputRules = {};
    return r;
  }
  // The first keyword in list order that fits wins. lastInput changes only on a match, so a failed
  // try keeps the earlier value.
  bool matchKeyword(const Rules& rules, const std::string& typed) {
    const std::string t = TrimBlanks(typed);
    for (const auto& k : rules.keywords)
      if (KeywordMatches(t, k)) {
        Lock(s_)->lastInput = k;
        return true;
      }
    return false;
  }
  // Needs a live session. The reference is valid only while the session exists, so callers fetch
  // it again for each use instead of keeping it.
  InputSource& input() const {
    auto s = Lock(s_);
    auto session = s->session.lock();
    return session->Input();
  }
  host::Point3 askPoint(PromptKind kind, const std::string& prompt) {
    Lock(s_);
    Rules rules = takeRules();
    for (;;) {
      Answer a = input().Ask(kind, prompt);
      switch (a.kind) {
        case Answer::Kind::Esc:
          Raise(host::kUserCancelled, "*取消*");
        case Answer::Kind::Enter:
          if (rules.bits & 1) {
            input().Print("需要点。");
            continue;
          }
          Raise(host::kE_FAIL, "空输入");
        case Answer::Kind::Point:
          return snapped(a.point);
        case Answer::Kind::EntityAt:
          // This point does not pass through snapped() but is returned as it came.
          return a.point;
        case Answer::Kind::Text: {
          // Typed coordinates are taken as typed: no object snap.
          host::Point3 p;
          if (ParsePoint(a.text, p)) return p;
          if (matchKeyword(rules, a.text)) Raise(host::kUserKeyword, "输入了关键字");
          input().Print("需要点或选项关键字。");
          continue;
        }
        default:
          input().Print("需要点。");
          continue;
      }
    }
  }
  // A picked point moved by the running object snaps of OSMODE; the
  // aperture is the same number of screen pixels the window shows.
  host::Point3 snapped(const host::Point3& picked) {
    auto s = Lock(s_);
    auto session = s->session.lock();
    // The fallback height also keeps the next line from dividing by zero when the screen has no
    // size yet.
    const double screenHeight = session && session->screenSize.y > 0 ? session->screenSize.y : 900;
    // Turns pixels into drawing units. A view 450 units high on 900 pixels gives 0.5 units per
    // pixel, times the aperture in pixels.
    const double aperture = s->viewHeight / screenHeight * kSnapAperturePixels;
    auto snap = FindObjectSnap(s->db(), {picked.x, picked.y}, aperture, OsnapMode(s->db()));
    return snap ? ToHost(snap->point) : picked;
  }
  double askNumber(PromptKind kind, const std::string& prompt, bool integer) {
    Lock(s_);
    Rules rules = takeRules();
    for (;;) {
      Answer a = input().Ask(kind, prompt);
      if (a.kind == Answer::Kind::Esc) Raise(host::kUserCancelled, "*取消*");
      if (a.kind == Answer::Kind::Enter) {
        if (rules.bits & 1) {
          input().Print("需要数值。");
          continue;
        }
        Raise(host::kE_FAIL, "空输入");
      }
      if (a.kind == Answer::Kind::Text) {
        double d;
        if (ParseNumber(a.text, d)) {
          bool ok = true;
          // 2.5 and 32768 both fail here and are asked for again.
          if (integer && (d != std::floor(d) || std::abs(d) > 32767)) ok = false;
          // Bit 2 refuses zero and bit 4 refuses negative numbers, so 6 accepts only positive
          // ones: 0 and -3 are asked again, 0.5 passes.
          if ((rules.bits & 2) && d == 0) ok = false;
          if ((rules.bits & 4) && d < 0) ok = false;
          // A number refused by the rules is not tried as a keyword, since the keyword branch
          // belongs to text that is no number.
          if (ok) return d;
        } else if (matchKeyword(rules, a.text)) {
          Raise(host::kUserKeyword, "输入了关键字");
        }
      }
      input().Print(integer ? "需要整数值。" : "需要数值。");
    }
  }

  std::weak_ptr<DocState> s_;
};

}  // namespace

std::unique_ptr<host::Utility> MakeUtility(const std::weak_ptr<DocState>& state) {
  return std::make_unique<UtilityImpl>(state);
}

}  // namespace dravik::cad
