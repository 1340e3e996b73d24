/*
 * Runs strings of commands and answers against a drawing. Execute cuts a string into tokens,
 * RunCommand looks the command word up in the registry and calls its handler with a CommandContext
 * on the same TokenStream, so a command's questions use up the tokens after its name before the
 * loop reads the next command. When the stream runs dry, a question goes to the session's input
 * instead. A LISP form can stand as a command of its own or as an answer, and its evaluation can
 * ask for picks through the same context. The context notes what the handler adds, erases and
 * changes, and RunCommand keeps that as one undo step, also after a cancel.
 */
#include "cad/command_line/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "cad/command_line/lisp_vl.h"
#include "cad/db/drawing_readers.h"
#include "cad/db/entities.h"
#include "cad/db/undo_log.h"
#include "cad/host/host_internal.h"
#include "cad/host/host_selection.h"

namespace dravik::cad {

// ---------------------------------------------------------------------------
// Parsing what is typed
// ---------------------------------------------------------------------------

namespace {

// Cuts blanks only; tabs and line ends stay. A text of nothing but blanks gives an empty view,
// which FromText then takes as Enter. The result points into s and must not outlive it.
std::string_view TrimBlanks(std::string_view s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string_view::npos ? std::string_view() : s.substr(a, b - a + 1);
}

// A line end closes an answer in both modes; a blank closes it only when the answer may not
// contain blanks.
bool IsEnd(char c, bool blanks) { return c == '\r' || c == '\n' || (!blanks && c == ' '); }

// The end of a LISP expression starting at `from` ("(" there): its closing
// parenthesis, strings and their escapes respected; the end of the text
// when it never closes.
std::size_t LispEnd(const std::string& s, std::size_t from) {
  // Only quotes, parentheses and backslashes matter; the letters between
  // them (a handle's reference is mostly letters) are passed over at once.
  static constexpr auto kMarks = [] {
    // The table is indexed by byte value, hence the cast to unsigned char at the lookup: bytes of
    // Chinese text can be negative as plain char and would index in front of the array.
    std::array<bool, 256> marks{};
    for (unsigned char c : {'"', '(', ')', '\\'}) marks[c] = true;
    return marks;
  }();
  int depth = 0;
  bool inString = false;
  for (std::size_t i = from; i < s.size(); ++i) {
    while (i < s.size() && !kMarks[static_cast<unsigned char>(s[i])]) ++i;
    // The skipping loop can run off the end of the text, so this test must come before s[i] is
    // read.
    if (i == s.size()) break;
    char c = s[i];
    if (inString) {
      // Stepping over the character after a backslash keeps \" from closing the string. A
      // backslash at the very end moves i past the size, which simply ends the loop.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    // Parentheses count only outside strings: in (a ")" b) the one in quotes is passed over, the
    // last one brings depth back to 0 and the result is 9, the index just after it.
    if (c == '"')
      inString = true;
    else if (c == '(')
      ++depth;
    else if (c == ')' && --depth == 0)
      return i + 1;
  }
  return s.size();
}

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
char LowerAscii(char c) { return IsCapital(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

KeywordList::KeywordList(std::initializer_list<std::string_view> words) {
  // Tested before the copy, which writes into words_ without making room for more.
  if (words.size() > kMost) throw std::length_error("KeywordList: too many keywords");
  std::copy(words.begin(), words.end(), words_.begin());
  count_ = words.size();
}

// ---------------------------------------------------------------------------
// TokenStream
// ---------------------------------------------------------------------------

void TokenStream::Prepend(std::string_view text) {
  // Drops what has been read and puts the text in front of what has not, so it is read next. The
  // buffer is replaced, so a view handed out by NextView is invalid afterwards; callers that may
  // cause a Prepend need a copy.
  buf_ = std::string(text) + buf_.substr(std::min(pos_, buf_.size()));
  pos_ = 0;
}

// The copying form of NextView: its result stays good when the buffer is replaced while the answer
// is being worked on.
std::optional<std::string> TokenStream::Next(bool blanks) {
  auto view = NextView(blanks);
  if (!view) return std::nullopt;
  return std::string(*view);
}

// Gives nullopt when the text is used up, and an empty token where an end character stands at the
// read position, which callers treat as Enter. The view points into buf_ and holds until the next
// Prepend.
std::optional<std::string_view> TokenStream::NextView(bool blanks) {
  lastQuoted_ = false;
  if (pos_ >= buf_.size()) return std::nullopt;
  const std::string_view buf(buf_);
  std::string_view token;
  // Stays npos unless the token opens with a quote. The quoted form also needs its closing quote
  // on the same line; with no line end ahead, find_first_of gives npos, which is greater than any
  // position found. Otherwise the quote is an ordinary character of a bare token.
  std::size_t close = std::string::npos;
  // Tested first and regardless of blanks, so a form is taken whole even where a text with blanks
  // is asked for; to give such a text a leading parenthesis, it has to be quoted.
  if (buf[pos_] == '(') {
    std::size_t end = LispEnd(buf_, pos_);
    token = buf.substr(pos_, end - pos_);
    pos_ = end;
  } else if (buf[pos_] == '"' && (close = buf.find('"', pos_ + 1)) != std::string::npos &&
             buf.find_first_of("\r\n", pos_ + 1) > close) {
    // A double-quoted answer is taken as it stands: blanks and a leading
    // parenthesis in it are text (file names, the user's own text).
    token = buf.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    // The quotes are cut off the token, so this flag is what still tells a quoted answer from a
    // bare one.
    lastQuoted_ = true;
  } else {
    std::size_t i = pos_;
    while (i < buf.size() && !IsEnd(buf[i], blanks)) ++i;
    token = buf.substr(pos_, i - pos_);
    pos_ = i;
  }
  // The character that ends the answer is used up with it.
  if (pos_ < buf.size() && IsEnd(buf[pos_], blanks)) ++pos_;
  // One end character goes with each token. "A  B" therefore gives "A", an empty token and "B",
  // and so does "A\r\nB" with its two line end characters. "A " gives "A" and then nullopt, not an
  // Enter.
  return token;
}

// ---------------------------------------------------------------------------
// CommandRegistry
// ---------------------------------------------------------------------------

void CommandRegistry::Add(std::initializer_list<std::string_view> names, CommandHandler handler) {
  // Names are stored in capitals, which Find relies on. Adding a name again replaces its handler.
  for (auto n : names) byName_[upperAscii(n)] = handler;
}

const CommandHandler* CommandRegistry::Find(std::string_view name) const {
  // A name in capitals already (the command line's own) is looked up as
  // it stands.
  const bool capitals = std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  // The second lookup makes a capital copy of the name; the first does without it.
  auto it = capitals ? byName_.find(name) : byName_.find(upperAscii(name));
  return it == byName_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandRegistry::Names() const {
  std::vector<std::string> out;
  for (const auto& [n, h] : byName_) out.push_back(n);
  return out;
}

// ---------------------------------------------------------------------------
// CommandContext
// ---------------------------------------------------------------------------

CommandContext::CommandContext(CadCommandLine& cl, const DocStatePtr& doc, TokenStream& tokens, const std::string& name)
    : cl_(cl), doc_(doc), tokens_(tokens), name_(name) {}

CadSession& CommandContext::session() { return cl_.session(); }

void CommandContext::Print(std::string_view line) { cl_.Print(line); }

void CommandContext::Print(std::string_view prompt, std::string_view answer) { cl_.Print(prompt, answer); }

std::filesystem::path CommandContext::NativePath(const std::string& path) { return session().NativePath(path); }

// Tries the kinds of answer the request allows in a fixed order: Enter, keyword, point, number,
// text. A keyword "10" thus wins over the number 10. The result is nullopt when nothing fits, and
// the caller decides whether to refuse or ask again.
std::optional<Reply> CommandContext::FromText(const std::string& raw, const Request& r, bool fromUser) {
  const std::string_view text = r.blanks ? std::string_view(raw) : TrimBlanks(raw);
  Reply out;
  if (text.empty()) {
    if (!r.allowEnter) return std::nullopt;
    out.kind = Reply::Kind::Enter;
    return out;
  }
  for (const auto& k : r.keywords)
    if (KeywordMatches(text, k)) {
      out.kind = Reply::Kind::Keyword;
      // The word from the request's list is returned, not what was typed, so commands can compare
      // it with == whatever the spelling of the answer.
      out.text = k;
      return out;
    }
  if (r.point) {
    Point3 p;
    // "@" adds to the last point given: after 10,5 the answer @3,4 gives 13,9. The result becomes
    // the last point in turn, so relative answers chain.
    bool relative = text[0] == '@';
    if (ParsePointText(relative ? text.substr(1) : text, p)) {
      if (relative) {
        Point3 base = lastPoint_.value_or(Point3{});
        p = {base.x + p.x, base.y + p.y, base.z + p.z};
      }
      out.kind = Reply::Kind::Point;
      out.point = p;
      lastPoint_ = p;
      return out;
    }
  }
  if (r.number) {
    double d;
    // An integer request takes whole values from -32767 to 32767; 2.5 and 32768 are both refused
    // here and fall through to the text case.
    if (ParseNumberText(text, d) && (!r.integer || (d == std::floor(d) && std::abs(d) <= 32767))) {
      out.kind = Reply::Kind::Number;
      out.number = d;
      return out;
    }
  }
  // Text comes last because it accepts whatever is left; placed earlier it would swallow keywords,
  // points and numbers.
  if (r.text) {
    out.kind = Reply::Kind::Text;
    out.text.assign(text);
    return out;
  }
  (void)fromUser;
  return std::nullopt;
}

namespace {

// The hexadecimal handle of a form written exactly as (handent "2F"),
// in any case; nullopt for every other form.
std::optional<std::string_view> HandentOf(std::string_view form) {
  constexpr std::string_view kOpen = "(handent \"", kClose = "\")";
  // The opening has 10 characters and the closing 2, so a form of 12 or fewer has no digit between
  // them. The test also keeps the two parts from overlapping and the substr below within range.
  if (form.size() <= kOpen.size() + kClose.size() || !form.ends_with(kClose)) return std::nullopt;
  for (std::size_t i = 0; i < kOpen.size(); ++i)
    if (LowerAscii(form[i]) != kOpen[i]) return std::nullopt;
  // For (handent "2F"), 14 characters long, this takes 2 characters from position 10: 2F.
  const std::string_view hex = form.substr(kOpen.size(), form.size() - kOpen.size() - kClose.size());
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f'))) return std::nullopt;
  return hex;
}

}  // namespace

// Evaluates a form and turns its value into an answer. With a selection, entities and picksets are
// added to it and the reply merely says that the form was dealt with; without one, the reply
// carries the value. nullopt means an error in the form or a value the request does not take.
std::optional<Reply> CommandContext::FromLisp(std::string_view form, const Request& r,
                                              selection::Gathering* selection) {
  lisp::ValuePtr v;
  if (auto handle = HandentOf(form)) {
    // What the evaluator would give, without reading and evaluating the
    // form: programs name every entity of a long selection this way.
    Entity* e = doc_->drawing ? db().entityByHandle(*handle) : nullptr;
    if (selection) {
      // The entity named is taken as it stands, without the evaluator's
      // value for it: a program's object string names its pieces by the
      // dozen, and each is a selection of one.
      if (e && selection::Selectable(*e, *doc_)) AddToSelection(*selection, e->handle);
      return Reply{};
    }
    // Unlike the selection case above, a plain question goes on through the common code below,
    // where nil for an unknown handle is treated as Enter.
    v = e ? lisp::MakeEname(e->handle) : lisp::MakeNil();
  } else {
    try {
      // A copy: what the form runs may put text in front of the stream
      // the form was read from.
      v = cl_.EvalLisp(doc_, std::string(form), this);
    } catch (const lisp::LispError& e) {
      // An error in the form is shown and the answer refused, but the command goes on. A cancel
      // raised while the form asks for a pick is not caught here and ends the command.
      Print(e.what());
      return std::nullopt;
    }
  }
  Reply out;
  // nil stands for Enter, so it is refused where a plain question does not allow Enter. In a
  // selection it adds nothing.
  if (v->IsNil()) {
    if (!r.allowEnter && !selection) return std::nullopt;
    out.kind = Reply::Kind::Enter;
    return out;
  }
  if (auto* en = std::get_if<lisp::Ename>(&v->v)) {
    if (selection) {
      if (Entity* e = db().entityByHandle(en->handle); e && selection::Selectable(*e, *doc_))
        AddToSelection(*selection, en->handle);
      return out;
    }
    if (!r.entity) return std::nullopt;
    out.kind = Reply::Kind::Entity;
    out.entity = en->handle;
    return out;
  }
  if (auto* ps = std::get_if<lisp::Pickset>(&v->v)) {
    if (!selection) return std::nullopt;
    // A pickset can hold handles of entities erased since it was made, or ones that cannot be
    // selected now; these are dropped before the count is printed.
    std::vector<Handle> live;
    for (Handle h : *ps->items)
      if (Entity* e = db().entityByHandle(h); e && selection::Selectable(*e, *doc_)) live.push_back(h);
    AddToSelection(*selection, live);
    return out;
  }
  // A string value is read as if it had been typed, so keywords, coordinates and "@" work in it
  // too.
  if (auto* s = std::get_if<std::string>(&v->v)) return FromText(*s, r, false);
  if (std::holds_alternative<std::int32_t>(v->v) || std::holds_alternative<double>(v->v)) {
    double d = std::holds_alternative<double>(v->v) ? std::get<double>(v->v) : std::get<std::int32_t>(v->v);
    if (r.number && (!r.integer || d == std::floor(d))) {
      out.kind = Reply::Kind::Number;
      out.number = d;
      return out;
    }
    return std::nullopt;
  }
  // A list of two or three numbers is a point.
  auto items = lisp::ListItems(v);
  if (r.point && (items.size() == 2 || items.size() == 3)) {
    // A list of two numbers leaves z at 0: (1 2.5) gives 1,2.5,0. Whole and real numbers may be
    // mixed; an element of another type refuses the whole list.
    double c[3] = {0, 0, 0};
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (auto* d = std::get_if<double>(&items[i]->v))
        c[i] = *d;
      else if (auto* n = std::get_if<std::int32_t>(&items[i]->v))
        c[i] = *n;
      else
        return std::nullopt;
    }
    out.kind = Reply::Kind::Point;
    out.point = {c[0], c[1], c[2]};
    lastPoint_ = out.point;
    return out;
  }
  return std::nullopt;
}

// Asks until an answer fits the request: first from the tokens of the string, then from the user.
// An unfit token is used up and the next one tried. Esc throws CommandCancelled, which unwinds the
// handler, so a handler needs no code for it but must not rely on lines after a question being
// reached.
Reply CommandContext::Ask(const Request& r) {
  gripsFirst_ = false;  // the grips answer a command's first question only
  const char* refusal = r.point ? "需要点或选项关键字。"
                        : r.number ? (r.integer ? "需要整数值或选项关键字。" : "需要数值或选项关键字。")
                        : r.entity ? "需要选择对象。"
                                   : "无效的选项关键字。";
  for (;;) {
    if (auto tok = tokens_.Next(r.text && r.blanks)) {
      Print(r.prompt, *tok);
      std::optional<Reply> reply = tokens_.LastIsLisp(*tok) ? FromLisp(*tok, r, nullptr) : FromText(*tok, r, false);
      if (reply) return *reply;
      // An Enter that the request does not allow is passed over without a message; extra blanks in
      // a string end up here.
      if (!tok->empty()) Print(refusal);
      continue;
    }
    // A request may allow several kinds at once, but the input is told one. Entity goes before
    // point, so that a request for both is shown as a pick of an entity.
    PromptKind kind = r.entity   ? PromptKind::Entity
                      : r.point  ? PromptKind::Point
                      : r.number ? (r.integer ? PromptKind::Integer : PromptKind::Real)
                      : r.text   ? PromptKind::String
                                 : PromptKind::Keyword;
    Answer a = session().Input().Ask(kind, std::string(r.prompt));
    Reply out;
    switch (a.kind) {
      case Answer::Kind::Esc:
        throw CommandCancelled();
      case Answer::Kind::Enter:
        if (r.allowEnter) return out;
        continue;
      case Answer::Kind::Text: {
        std::optional<Reply> reply =
            (!a.text.empty() && a.text[0] == '(') ? FromLisp(a.text, r, nullptr) : FromText(a.text, r, true);
        if (reply) return *reply;
        Print(refusal);
        continue;
      }
      case Answer::Kind::Point:
      case Answer::Kind::EntityAt:
      case Answer::Kind::Entity: {
        // A pick answers an entity prompt with what it hit and a point
        // prompt with where it was made.
        if (r.entity) {
          // A pick that names its entity is looked up by handle; the other two are resolved by
          // what lies at the picked point.
          Entity* e = a.kind == Answer::Kind::Entity ? db().entityByHandle(a.text)
                                                     : selection::AtPoint(*doc_, {a.point.x, a.point.y});
          if (e) {
            out.kind = Reply::Kind::Entity;
            out.entity = e->handle;
            out.point = ToDb(a.point);
            return out;
          }
          Print("未选择对象。");
          continue;
        }
        if (r.point) {
          out.kind = Reply::Kind::Point;
          out.point = ToDb(a.point);
          lastPoint_ = ToDb(a.point);
          return out;
        }
        // A pick cannot answer a number, text or keyword question, so it ends in the refusal below
        // and the question is put again.
        break;
      }
      default:
        break;
    }
    Print(refusal);
  }
}

// nullopt comes back only when Enter is allowed. Without allowEnter, Ask goes on until there is a
// point or throws, so such callers may use the value directly.
std::optional<Point3> CommandContext::GetPoint(const std::string& prompt, bool allowEnter) {
  Request r;
  r.prompt = prompt;
  r.point = true;
  r.allowEnter = allowEnter;
  Reply a = Ask(r);
  if (a.kind == Reply::Kind::Point) return a.point;
  return std::nullopt;
}

std::string CommandContext::GetKeyword(std::string_view prompt, const KeywordList& keywords, std::string_view dflt) {
  Request r;
  r.prompt = prompt;
  r.keywords = keywords;
  Reply a = Ask(r);
  // Enter gives the default. The default is not checked against the keywords, so it has to be one
  // of the words the caller tests for.
  return a.kind == Reply::Kind::Keyword ? std::move(a.text) : std::string(dflt);
}

std::string CommandContext::GetText(const std::string& prompt, bool blanks) {
  Request r;
  r.prompt = prompt;
  r.text = true;
  r.blanks = blanks;
  Reply a = Ask(r);
  // Enter leaves the text empty; callers that need a text test for that.
  return a.text;
}

std::optional<double> CommandContext::GetNumber(const std::string& prompt, std::optional<double> dflt) {
  Request r;
  r.prompt = prompt;
  r.number = true;
  // Enter is allowed exactly when there is a default to return, so without one the result holds a
  // number.
  r.allowEnter = dflt.has_value();
  Reply a = Ask(r);
  if (a.kind == Reply::Kind::Number) return a.number;
  return dflt;
}

void CommandContext::AddToSelection(selection::Gathering& sel, std::span<const Handle> found) {
  // Take returns how many handles really changed the selection, which gives the duplicates: 5
  // found with 3 of them new prints 5 found and 2 duplicate. In removing mode it is the count
  // taken out.
  const std::size_t changed = sel.Take(found);
  if (sel.Removing())
    Print("删除 " + std::to_string(changed) + " 个");
  else if (found.size() == 1 && changed == 1)
    Print("找到 1 个");  // an entity named in a command string: the most common answer by far
  else if (found.size() == changed)
    Print("找到 " + std::to_string(found.size()) + " 个");
  else
    Print("找到 " + std::to_string(found.size()) + " 个，" + std::to_string(found.size() - changed) + " 个重复");
}

// Picks one entity together with the point of the pick. A miss by a token tries the next token,
// while a miss by the user returns nullopt at once and leaves it to the caller to ask again. An
// entity named by a LISP form has no pick point and comes with a default Point3.
std::optional<std::pair<Handle, Point3>> CommandContext::PickEntityAt(const std::string& prompt) {
  Request r;
  r.prompt = prompt;
  r.entity = true;
  r.point = false;
  gripsFirst_ = false;
  for (;;) {
    // A point typed in the string picks what lies under it.
    if (auto tok = tokens_.Next(false)) {
      Print(prompt, *tok);
      if (tok->empty()) return std::nullopt;
      if (tokens_.LastIsLisp(*tok)) {
        if (auto reply = FromLisp(*tok, r, nullptr); reply && reply->kind == Reply::Kind::Entity)
          return std::make_pair(reply->entity, Point3{});
        Print("需要选择对象。");
        continue;
      }
      Point3 p;
      if (ParsePointText(*tok, p)) {
        if (Entity* e = selection::AtPoint(*doc_, p.xy())) return std::make_pair(e->handle, p);
        Print("未选择对象。");
        continue;
      }
      Print("需要选择对象。");
      continue;
    }
    Answer a = session().Input().Ask(PromptKind::Entity, prompt);
    switch (a.kind) {
      case Answer::Kind::Esc:
        throw CommandCancelled();
      case Answer::Kind::Enter:
        return std::nullopt;
      case Answer::Kind::Entity:
        if (Entity* e = db().entityByHandle(a.text)) return std::make_pair(e->handle, ToDb(a.point));
        return std::nullopt;
      case Answer::Kind::EntityAt:
      case Answer::Kind::Point:
        if (Entity* e = selection::AtPoint(*doc_, {a.point.x, a.point.y}))
          return std::make_pair(e->handle, ToDb(a.point));
        return std::nullopt;
      case Answer::Kind::Text:
        // From the user's typed text only a LISP form can name an entity here; coordinates are
        // read as picks only when they come from the string.
        if (!a.text.empty() && a.text[0] == '(') {
          if (auto reply = FromLisp(a.text, r, nullptr); reply && reply->kind == Reply::Kind::Entity)
            return std::make_pair(reply->entity, Point3{});
        }
        Print("需要选择对象。");
        continue;
      default:
        Print("需要选择对象。");
        continue;
    }
  }
}

std::optional<Handle> CommandContext::PickEntity(const std::string& prompt) {
  auto p = PickEntityAt(prompt);
  if (!p) return std::nullopt;
  return p->first;
}

// Gathers entities from the grips if the command may take them, else from tokens up to an empty
// one, else from the user. A string that names entities but has no closing Enter still leaves the
// user one answer, which completes the selection.
std::vector<Handle> CommandContext::SelectObjects(const std::string& prompt) {
  // The flag is cleared as it is read, so a second selection in the same command asks even when
  // the first found no grips.
  if (std::exchange(gripsFirst_, false))
    if (auto grips = TakeGrips(); !grips.empty()) return grips;
  // The gathering's lists are kept with their memory for the next
  // selection: a program names the regions and pieces of every parcel in a
  // selection of their own.  A selection made inside another (a LISP
  // form answering one) gathers in lists of its own.
  thread_local selection::Gathering kept;
  thread_local bool keptInUse = false;
  selection::Gathering own;
  // Only the outermost selection on this thread takes the kept lists. An inner one must not, as
  // clearing them would empty the selection still being gathered.
  const bool reuse = !keptInUse;
  selection::Gathering& sel = reuse ? kept : own;
  if (reuse) sel.clear();
  // Frees the kept lists on every way out, including the exception of a cancel. An inner selection
  // has on set to false and leaves the flag to the outer one.
  struct InUse {
    bool& flag;
    bool on;
    ~InUse() {
      if (on) flag = false;
    }
  } inUse{keptInUse, reuse};
  keptInUse = true;
  for (;;) {
    // The token is a view into the stream, which avoids a copy per entity; FromLisp copies a form
    // before evaluating it, as the evaluation may replace the buffer.
    if (auto tok = tokens_.NextView(false)) {
      Print(sel.Removing() ? std::string_view(selection::kRemovePrompt) : prompt, *tok);
      if (tok->empty()) break;
      SelectTyped(sel, *tok);
      continue;
    }
    // The user's one answer completes the selection.
    SelectAnswered(sel, session().Input().Ask(PromptKind::Selection,
                                              sel.Removing() ? std::string(selection::kRemovePrompt) : prompt));
    break;
  }
  // An empty selection leaves the previous one as it was. The result is returned by value because
  // the kept lists are cleared by the next selection.
  if (!sel.handles().empty()) doc_->previousSelection = sel.handles();
  return sel.handles();
}

std::vector<Handle> CommandContext::TakeGrips() {
  // Pick-first: what the user gripped before typing the command is its
  // selection, and the grips go.
  std::vector<Handle> grips;
  // Grips can outlive their entities, so handles that no longer lead to a selectable entity are
  // passed over.
  for (Handle h : doc_->pickfirst)
    if (Entity* e = db().entityByHandle(h); e && selection::Selectable(*e, *doc_)) grips.push_back(h);
  // Cleared even when no grip was usable; the caller then goes on to ask.
  doc_->pickfirst.clear();
  if (!grips.empty()) {
    Print("找到 " + std::to_string(grips.size()) + " 个");
    doc_->previousSelection = grips;
  }
  return grips;
}

void CommandContext::SelectTyped(selection::Gathering& sel, std::string_view typed) {
  if (tokens_.LastIsLisp(typed)) {
    Request r;
    r.allowEnter = true;
    FromLisp(typed, r, &sel);
    return;
  }
  // Words are tried before coordinates. False means that the text is no selection word, not that
  // nothing was found.
  if (SelectionWord(sel, selection::WordOf(typed))) return;
  Point3 p;
  if (!ParsePointText(typed, p))
    Print("*无效选择*");
  else if (Entity* e = selection::AtPoint(*doc_, p.xy()))
    AddToSelection(sel, e->handle);
  else
    Print("未选择对象。");
}

void CommandContext::SelectAnswered(selection::Gathering& sel, const Answer& a) {
  switch (a.kind) {
    case Answer::Kind::Esc:
      throw CommandCancelled();
    case Answer::Kind::Enter:
      break;
    case Answer::Kind::Window:
    case Answer::Kind::Crossing: {
      auto shape = a.kind == Answer::Kind::Window ? selection::Shape::Window : selection::Shape::Crossing;
      AddToSelection(sel, selection::FoundByShape(
                              *doc_, shape, selection::Corners({a.point.x, a.point.y}, {a.point2.x, a.point2.y})));
      break;
    }
    case Answer::Kind::Handles: {
      std::vector<Handle> h;
      // Handles from the input are checked like those from LISP: erased or unselectable entities
      // are left out of the count.
      for (const auto& t : a.handles)
        if (Entity* e = db().entityByHandle(t); e && selection::Selectable(*e, *doc_)) h.push_back(e->handle);
      AddToSelection(sel, h);
      break;
    }
    case Answer::Kind::Entity:
      if (Entity* e = db().entityByHandle(a.text); e && selection::Selectable(*e, *doc_))
        AddToSelection(sel, e->handle);
      break;
    case Answer::Kind::EntityAt:
    case Answer::Kind::Point:
      if (Entity* e = selection::AtPoint(*doc_, {a.point.x, a.point.y})) AddToSelection(sel, e->handle);
      break;
    case Answer::Kind::Text: {
      const selection::Word word = selection::WordOf(a.text);
      // The user's answer is the whole selection, so only words that find entities by themselves
      // are taken. Words that need points or further answers, such as a window or Remove, are
      // refused here and work from a string.
      if (word == selection::Word::Previous || word == selection::Word::All || word == selection::Word::Last)
        AddToSelection(sel, selection::FoundByWord(*doc_, word));
      else if (!a.text.empty() && a.text[0] == '(') {
        Request r;
        r.allowEnter = true;
        FromLisp(a.text, r, &sel);
      } else
        Print("*无效选择*");
      break;
    }
  }
}

bool CommandContext::SelectionWord(selection::Gathering& sel, selection::Word word) {
  using selection::Word;
  switch (word) {
    case Word::None:
      return false;
    case Word::Previous:
    case Word::All:
    case Word::Last:
      AddToSelection(sel, selection::FoundByWord(*doc_, word));
      return true;
    case Word::Window:
    case Word::Crossing:
    case Word::WindowPolygon:
    case Word::CrossingPolygon:
    case Word::Fence: {
      // Collects points until the shape has enough. Add returning true ends the loop by itself;
      // Enter ends it where MayEnd allows, and Undo, offered for shapes other than boxes, takes
      // back the last step. The points come through Ask, so they can follow the word in the same
      // string.
      selection::ShapePoints shape(word);
      for (;;) {
        const std::string prompt = shape.Prompt();
        Request r;
        r.prompt = prompt;
        r.point = true;
        r.allowEnter = shape.MayEnd();
        if (!shape.IsBox()) r.keywords = {"Undo"};
        const Reply a = Ask(r);
        if (a.kind == Reply::Kind::Enter) break;
        if (a.kind == Reply::Kind::Keyword)
          shape.Back();
        else if (shape.Add(a.point.xy()))
          break;
      }
      AddToSelection(sel, shape.Found(*doc_));
      return true;
    }
    case Word::Undo:
      // Takes back the latest change to the selection, not to the drawing; with nothing to take
      // back it says so.
      if (auto back = sel.Undo())
        Print(selection::CountText(back->count, sel.handles().size(), !back->hadRemoved));
      else
        Print("没有可放弃的选择。");
      return true;
    case Word::Remove:
    case Word::Add:
      // Holds for the answers that follow: Take then removes what is found, and SelectObjects
      // shows the prompt for removing.
      sel.SetRemoving(word == Word::Remove);
      return true;
  }
  return false;
}

Entity& CommandContext::Add(std::unique_ptr<Entity> e) {
  Entity& added = db().add(std::move(e));
  // Commands must add through here and not through the drawing directly, or the undo step does not
  // know the entity. Erase and Changing also look here to see what is new in this command.
  step_.added.push_back(added.handle);
  return added;
}

void CommandContext::Erase(Entity& e) {
  // An entity both added and erased by this command leaves no trace in the undo step: it goes from
  // added to usedUp_, which RunCommand hands to discard. One that was there before goes to erased
  // and is kept for undo. If the drawing refuses the erase, nothing is noted.
  auto it = std::find(step_.added.begin(), step_.added.end(), e.handle);
  if (db().erase(e)) {
    if (it != step_.added.end()) {
      step_.added.erase(it);
      usedUp_.push_back(&e);
    } else {
      // A join erases the pieces of a boundary one after the other.
      if (step_.erased.capacity() == 0) step_.erased.reserve(8);
      step_.erased.push_back(&e);
    }
  }
}

// Must be called before the entity is altered, since it copies the present state. The first copy
// is the one undo needs, so later calls for the same entity do nothing. An entity added by this
// command needs no copy, as undoing the step removes it altogether.
void CommandContext::Changing(Entity& e) {
  if (std::find(step_.added.begin(), step_.added.end(), e.handle) != step_.added.end()) return;
  for (const auto& b : step_.before)
    if (b->handle == e.handle) return;
  step_.before.push_back(UndoCopy(e));
}

// ---------------------------------------------------------------------------
// CadCommandLine
// ---------------------------------------------------------------------------

CadCommandLine::CadCommandLine(CadSession& session) : session_(session) {
  // The order counts: Add replaces handlers of the same name, so a command registered by both ends
  // up with the second handler.
  RegisterHostCommands(registry_);
  RegisterCassCommands(registry_);
}

std::vector<std::string> CadCommandLine::Sent() const {
  std::vector<std::string> out;
  out.reserve(journalTexts_.size());
  for (std::string text : journalTexts_) out.push_back(std::move(text));
  return out;
}

// Lines are written where they are kept, and the user reads them there,
// before anything it calls may print again.
void CadCommandLine::Print(std::string_view prompt, std::string_view answer) {
  session_.Input().Print(output_.append(prompt, answer));
}

void CadCommandLine::Print(std::string_view line) { session_.Input().Print(output_.append(line)); }

lisp::Environment& CadCommandLine::LispOf(DocState& doc) {
  // Made at the first form and then kept with the drawing, so later forms in it meet the same
  // environment, and another drawing has its own.
  if (!doc.lisp) doc.lisp = std::make_shared<lisp::Environment>();
  return *doc.lisp;
}

lisp::ValuePtr CadCommandLine::EvalLisp(const DocStatePtr& doc, const std::string& text, CommandContext* ctx) {
  lisp::Host host;
  host.doc = doc.get();
  // Lets a form ask for a pick from the running command's tokens. Without a context there is
  // nothing to ask through, and the pick counts as missed. The pointer is captured bare, so the
  // context must outlive the evaluation.
  host.pickEntity = [ctx](const std::string& prompt) -> std::optional<std::pair<Handle, Point3>> {
    if (!ctx) return std::nullopt;
    return ctx->PickEntityAt(prompt);
  };
  return LispOf(*doc).EvalText(text, host);
}

void CadCommandLine::Execute(const DocStatePtr& doc, const std::string& text) {
  PauseDrawingReaders();  // the drawing window's painters stop before a command may change the drawing
  journalDocuments_.append(doc->name);
  journalTexts_.append(text);
  // A string sent to a drawing that is not the active one makes it active.
  if (session_.ActiveState() != doc) session_.Activate(doc);
  NoteOutsideChanges(*doc);
  TokenStream tokens(text);
  // An empty token repeats the last command only at the very start of the string. Later ones, such
  // as the Enter left over after a command has finished, are ignored.
  bool opening = true;
  while (auto word = tokens.Next(false)) {
    if (word->empty()) {
      if (opening && !doc->lastCommand.empty()) RunCommand(doc, tokens, doc->lastCommand);
      opening = false;
      continue;
    }
    opening = false;
    if (tokens.LastIsLisp(*word)) {
      // A form at command level gets a context on the same stream, so a pick it asks for reads the
      // tokens after it. Errors and cancels end the form, and the rest of the string still runs.
      CommandContext ctx(*this, doc, tokens, "LISP");
      try {
        Print(lisp::Print(EvalLisp(doc, *word, &ctx)));
      } catch (const lisp::LispError& e) {
        Print(e.what());
      } catch (const CommandCancelled& e) {
        Print(e.what());
      }
      continue;
    }
    RunCommand(doc, tokens, *word);
  }
  TakeSnapshot(*doc);
}

void CadCommandLine::ExecuteTyped(const DocStatePtr& doc, const std::string& text) {
  // RunCommand passes this flag on, so that only commands typed by the user take the grips as
  // their selection. The old value comes back even when Execute throws.
  const bool outer = std::exchange(typed_, true);
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{typed_, outer};
  Execute(doc, text);
}

void CadCommandLine::RunCommand(const DocStatePtr& doc, TokenStream& tokens, const std::string& word) {
  // "'" starts a command transparently, "_" and "." call it by its own name.
  std::string name = word;
  while (!name.empty() && (name[0] == '\'' || name[0] == '_' || name[0] == '.')) name.erase(0, 1);
  Print("命令: ", word);
  const std::string upper = upperAscii(name);  // the command's name, its context's and its undo step's
  const CommandHandler* handler = registry_.Find(upper);
  // Returns before lastCommand is set, so Enter still repeats the command before. The tokens meant
  // as answers stay in the stream and are then read as commands.
  if (!handler) {
    Print("未知命令“" + upper + "”。按 F1 查看帮助。");
    return;
  }
  CommandContext ctx(*this, doc, tokens, upper);
  ctx.TakeGripsFirst(typed_);
  // While it runs, the drawing's tables and header note what it changes.
  struct Running {
    // The depth goes down when the function is left, thus after the table changes are taken below,
    // and also when an exception passes through. Being a count, it allows commands inside
    // commands.
    int& depth;
    ~Running() { --depth; }
  } running{++doc->commandDepth};
  // These exceptions end the command but not the string. What the handler did up to then stays in
  // the drawing and goes into the undo step below like the work of a finished command.
  try {
    (*handler)(ctx);
  } catch (const CommandCancelled& e) {
    Print(e.what());
  } catch (const host::HostError& e) {
    Print(e.what());
  } catch (const lisp::LispError& e) {
    Print(e.what());
  }
  // Set after the handler, so a command that ran others inside it is the one repeated. The
  // prefixes are gone from the name, but its letter case is as typed.
  doc->lastCommand = name;
  UndoStep step = ctx.TakeUndoStep();
  TakeTableChanges(*doc, step);
  step.name = upper;
  KeepUndoStep(*doc, std::move(step));
  // Comes last and concerns entities that were added and erased within this command; Erase has
  // kept them out of the step's lists, so undo does not need them.
  doc->db().discard(ctx.TakeUsedUp());
}

std::shared_ptr<host::VlApplication> CadCommandLine::InterfaceObject(const std::string& version,
                                                                     const std::string& progId,
                                                                     std::function<DocStatePtr()> activeDocument) {
  return VlInterfaceObject(version, progId, std::move(activeDocument));
}

std::unique_ptr<CommandLine> MakeCommandLine(CadSession& session) { return std::make_unique<CadCommandLine>(session); }

std::vector<Entity*> DrawOrder(const DocState& doc) { return doc.db().drawOrder(); }

}  // namespace dravik::cad
