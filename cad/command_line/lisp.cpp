/*
 * Reads, evaluates and prints a small Lisp that works on the drawing of a Host. EvalText turns
 * text into one form through Reader; Eval resolves symbols, handles QUOTE and SETQ itself, and
 * passes evaluated arguments to Apply, which holds the built-in functions. Values are shared
 * nodes, so a list or selection set bound to two symbols is the same object. Symbol names are
 * upper-cased on reading and on lookup, which makes them case-insensitive. Errors leave as a
 * LispError from any depth.
 */
#include "cad/command_line/lisp.h"

#include <cmath>
#include <cstdio>

#include "cad/db/entities.h"
#include "cad/host/host_session.h"

namespace dravik::cad::lisp {

namespace {

// An exception unwinds nested reads and evaluations at once, but variables already set stay set.
// Being noreturn, it lets functions with a result end in a call to it.
[[noreturn]] void Fail(const std::string& what) { throw LispError("; 错误: " + what); }

[[noreturn]] void BadArgument(const ValuePtr& v) { Fail("参数类型错误: " + Print(v)); }

// These characters end an atom. The period is not among them, so 1.5 stays in one piece.
bool IsDelimiter(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' || c == '\'' || c == '"' || c == ';';
}

// A cursor over text it does not own, so the text must outlive the reader. Each read method leaves
// i_ just past what it consumed; pos() is therefore where the next form, or the blanks before it,
// starts.
class Reader {
 public:
  explicit Reader(std::string_view t) : t_(t) {}

  ValuePtr ReadOne() {
    SkipBlanks();
    if (i_ >= t_.size()) Fail("输入的列表有缺陷");
    char c = t_[i_];
    if (c == '(') {
      ++i_;
      return ReadListTail();
    }
    if (c == ')') Fail("多余的右括号");
    // The quote mark is shorthand: 'a becomes (QUOTE a). The recursive call also takes blanks
    // after the mark and nested marks.
    if (c == '\'') {
      ++i_;
      return MakeList({MakeSymbol("QUOTE"), ReadOne()});
    }
    if (c == '"') return ReadString();
    return ReadAtom();
  }
  std::size_t pos() const { return i_; }

 private:
  void SkipBlanks() {
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (c == ';') {
        while (i_ < t_.size() && t_[i_] != '\n') ++i_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++i_;
      } else {
        break;
      }
    }
  }
  // Entered with the opening parenthesis already consumed. Items are collected first and then
  // joined from the back onto the tail: (1 2 . 3) collects 1 and 2 with tail 3, joins 2 to 3, then
  // 1 to that. An empty list comes out as nil.
  ValuePtr ReadListTail() {
    std::vector<ValuePtr> items;
    ValuePtr tail = MakeNil();
    for (;;) {
      SkipBlanks();
      if (i_ >= t_.size()) Fail("输入的列表有缺陷");
      if (t_[i_] == ')') {
        ++i_;
        break;
      }
      // A period marks a dotted tail only after at least one item and before a delimiter, so (1
      // .5) still reads as a list of two numbers.
      if (t_[i_] == '.' && i_ + 1 < t_.size() && IsDelimiter(t_[i_ + 1]) && !items.empty()) {
        ++i_;
        tail = ReadOne();
        SkipBlanks();
        // Exactly one form may follow the period.
        if (i_ >= t_.size() || t_[i_] != ')') Fail("点对表有缺陷");
        ++i_;
        break;
      }
      items.push_back(ReadOne());
    }
    for (auto it = items.rbegin(); it != items.rend(); ++it) tail = MakeCons(*it, tail);
    return tail;
  }
  ValuePtr ReadString() {
    ++i_;
    std::string s;
    while (i_ < t_.size() && t_[i_] != '"') {
      char c = t_[i_++];
      if (c == '\\' && i_ < t_.size()) {
        char e = t_[i_++];
        switch (e) {
          case 'n':
            s += '\n';
            break;
          case 'r':
            s += '\r';
            break;
          case 't':
            s += '\t';
            break;
          case 'e':
            s += '\x1b';
            break;
          // Any other escaped character stands for itself, which covers the escaped quote and
          // backslash that Print writes.
          default:
            s += e;
            break;
        }
        continue;
      }
      s += c;
    }
    // The loop also stops at the end of the text, which means the closing quote never came.
    if (i_ >= t_.size()) Fail("输入的字符串有缺陷");
    ++i_;
    return MakeString(std::move(s));
  }
  ValuePtr ReadAtom() {
    std::size_t start = i_;
    while (i_ < t_.size() && !IsDelimiter(t_[i_])) ++i_;
    std::string atom(t_.substr(start, i_ - start));
    // Numbers: integers within 32 bits, otherwise reals.
    char* end = nullptr;
    // The number must use up the whole atom: 12 is an integer, 12.5 stops at the period and goes
    // on to strtod, and 1+ ends as a symbol. 3000000000 parses but exceeds 32 bits, so it becomes
    // a real.
    long long n = std::strtoll(atom.c_str(), &end, 10);
    if (end && *end == '\0' && !atom.empty() && n >= INT32_MIN && n <= INT32_MAX)
      return MakeInt(static_cast<std::int32_t>(n));
    double d = std::strtod(atom.c_str(), &end);
    // The finite test turns away atoms such as 1e999, which overflow to infinity and are then kept
    // as symbols.
    if (end && *end == '\0' && !atom.empty() && atom != "." && std::isfinite(d)) return MakeReal(d);
    std::string upper = upperAscii(atom);
    if (upper == "NIL") return MakeNil();
    return MakeSymbol(upper);
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

std::string PrintReal(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", d);
  std::string s = buf;
  // A real must not look like an integer when read back, so 2 prints as 2.0. Text with a period or
  // an exponent is left alone, as 1e+10 is, and the n catches inf and nan.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

// Integers and reals are both accepted; every 32-bit integer fits a double exactly.
double Number(const ValuePtr& v) {
  if (auto* i = std::get_if<std::int32_t>(&v->v)) return *i;
  if (auto* d = std::get_if<double>(&v->v)) return *d;
  BadArgument(v);
}

ValuePtr PointValue(Point3 p) { return MakeList({MakeReal(p.x), MakeReal(p.y), MakeReal(p.z)}); }
ValuePtr PointValue2(Point2 p) { return MakeList({MakeReal(p.x), MakeReal(p.y)}); }
ValuePtr Pair(int code, ValuePtr v) { return MakeCons(MakeInt(code), std::move(v)); }
// A code joined to a list is just a longer list: it prints as (10 1.0 2.0 3.0) with no period, and
// CDR gives back the point. Pair with a plain value prints as (40 . 2.5).
ValuePtr PointPair(int code, Point3 p) { return MakeCons(MakeInt(code), PointValue(p)); }

// The association list of entget: the common groups, then the kind's own.
ValuePtr EntityList(const Entity& e, Handle h) {
  std::vector<ValuePtr> items;
  items.push_back(Pair(-1, MakeEname(h)));
  items.push_back(Pair(0, MakeString(std::string(e.dxfType()))));
  items.push_back(Pair(5, MakeString(handleToHex(e.handle))));
  items.push_back(Pair(100, MakeString("AcDbEntity")));
  items.push_back(Pair(67, MakeInt(e.paperSpace ? 1 : 0)));
  items.push_back(Pair(8, MakeString(e.layer.str())));
  // Linetype, colour and thickness are listed only when they differ from the default, so a missing
  // group means the default.
  if (!e.linetype.sameNoCase("ByLayer")) items.push_back(Pair(6, MakeString(e.linetype.str())));
  if (e.color != kColorByLayer) items.push_back(Pair(62, MakeInt(e.color)));
  if (e.hasThickness() && e.thickness != 0) items.push_back(Pair(39, MakeReal(e.thickness)));
  switch (e.type()) {
    case EntityType::Line: {
      const auto& l = static_cast<const Line&>(e);
      items.push_back(PointPair(10, l.start));
      items.push_back(PointPair(11, l.end));
      break;
    }
    case EntityType::Circle: {
      const auto& c = static_cast<const Circle&>(e);
      items.push_back(PointPair(10, c.center));
      items.push_back(Pair(40, MakeReal(c.radius)));
      break;
    }
    case EntityType::Arc: {
      const auto& a = static_cast<const Arc&>(e);
      items.push_back(PointPair(10, a.center));
      items.push_back(Pair(40, MakeReal(a.radius)));
      // Entities keep angles in degrees while the list gives radians: 90 becomes 1.5708.
      items.push_back(Pair(50, MakeReal(degToRad(a.startAngle))));
      items.push_back(Pair(51, MakeReal(degToRad(a.endAngle))));
      break;
    }
    case EntityType::Point:
      items.push_back(PointPair(10, static_cast<const PointEntity&>(e).location));
      break;
    case EntityType::Text:
    case EntityType::Attrib: {
      const auto& t = static_cast<const Text&>(e);
      items.push_back(PointPair(10, t.insertion));
      items.push_back(Pair(40, MakeReal(t.height)));
      items.push_back(Pair(1, MakeString(t.text)));
      items.push_back(Pair(50, MakeReal(degToRad(t.rotation))));
      items.push_back(Pair(41, MakeReal(t.widthFactor)));
      items.push_back(Pair(7, MakeString(t.style.str())));
      items.push_back(Pair(72, MakeInt(static_cast<int>(t.halign))));
      items.push_back(PointPair(11, t.alignPoint));
      items.push_back(Pair(73, MakeInt(static_cast<int>(t.valign))));
      break;
    }
    case EntityType::Insert: {
      const auto& i = static_cast<const Insert&>(e);
      items.push_back(Pair(2, MakeString(i.blockName.str())));
      items.push_back(PointPair(10, i.insertion));
      items.push_back(Pair(41, MakeReal(i.xScale)));
      items.push_back(Pair(42, MakeReal(i.yScale)));
      items.push_back(Pair(43, MakeReal(i.zScale)));
      items.push_back(Pair(50, MakeReal(degToRad(i.rotation))));
      break;
    }
    case EntityType::LwPolyline: {
      const auto& p = static_cast<const LwPolyline&>(e);
      items.push_back(Pair(90, MakeInt(static_cast<std::int32_t>(p.size()))));
      // The two flags are combined bit by bit, so a closed polyline with plinegen gives 129.
      items.push_back(Pair(70, MakeInt((p.closed ? 1 : 0) | (p.plinegen ? 128 : 0))));
      items.push_back(Pair(43, MakeReal(p.constantWidth)));
      items.push_back(Pair(38, MakeReal(p.elevation)));
      // Groups 10 and 42 repeat for each vertex, so their order is what ties a bulge to its point.
      for (std::size_t k = 0; k < p.size(); ++k) {
        items.push_back(MakeCons(MakeInt(10), PointValue2(p.points[k])));
        items.push_back(Pair(42, MakeReal(p.bulge(k))));
      }
      break;
    }
    case EntityType::Polyline: {
      const auto& p = static_cast<const Polyline&>(e);
      items.push_back(PointPair(10, {0, 0, p.elevation}));
      items.push_back(Pair(70, MakeInt(p.flags)));
      break;
    }
    // These kinds have no groups of their own here and return the common ones alone.
    case EntityType::Solid:
    case EntityType::Hatch:
    case EntityType::Image:
    case EntityType::Wipeout:
    case EntityType::Region:
    case EntityType::Other:
      break;
  }
  return MakeList(items);
}

Handle EnameOf(const ValuePtr& v) {
  if (auto* en = std::get_if<Ename>(&v->v)) return en->handle;
  BadArgument(v);
}

// The reference points into the value, so the caller must keep that value alive while using it.
const Pickset& PicksetOf(const ValuePtr& v) {
  if (auto* ps = std::get_if<Pickset>(&v->v)) return *ps;
  BadArgument(v);
}

// Both bounds are inclusive. Apply calls this before it indexes args, and a new function there
// must do the same.
void WantArgs(const std::string& fn, const std::vector<ValuePtr>& args, std::size_t lo, std::size_t hi) {
  if (args.size() < lo) Fail("参数太少");
  if (args.size() > hi) Fail("参数太多");
}

}  // namespace

// One node serves as nil throughout, so its content must never be changed.
ValuePtr MakeNil() {
  static const ValuePtr nil = std::make_shared<Value>(Value{Nil{}});
  return nil;
}
ValuePtr MakeT() { return MakeSymbol("T"); }
ValuePtr MakeInt(std::int32_t i) { return std::make_shared<Value>(Value{i}); }
ValuePtr MakeReal(double d) { return std::make_shared<Value>(Value{d}); }
ValuePtr MakeString(std::string s) { return std::make_shared<Value>(Value{std::move(s)}); }
ValuePtr MakeSymbol(std::string_view name) { return std::make_shared<Value>(Value{Symbol{upperAscii(name)}}); }
ValuePtr MakeCons(ValuePtr car, ValuePtr cdr) {
  return std::make_shared<Value>(Value{Cons{std::move(car), std::move(cdr)}});
}
// Built from the last item forward because each cell needs its tail first. No items give nil.
ValuePtr MakeList(const std::vector<ValuePtr>& items) {
  ValuePtr l = MakeNil();
  for (auto it = items.rbegin(); it != items.rend(); ++it) l = MakeCons(*it, l);
  return l;
}
ValuePtr MakeEname(Handle h) { return std::make_shared<Value>(Value{Ename{h}}); }
// The handles sit behind a shared pointer, so copies of the Pickset see the same items.
ValuePtr MakePickset() { return std::make_shared<Value>(Value{Pickset{std::make_shared<std::vector<Handle>>()}}); }

// Stops at the first tail that is not a cell: (1 2 . 3) gives 1 and 2, and a value that is no list
// gives nothing.
std::vector<ValuePtr> ListItems(const ValuePtr& list) {
  std::vector<ValuePtr> out;
  for (ValuePtr p = list; p;) {
    const Cons* c = p->AsCons();
    if (!c) break;
    out.push_back(c->car);
    p = c->cdr;
  }
  return out;
}

std::string Print(const ValuePtr& v) {
  struct {
    std::string operator()(const Nil&) const { return "nil"; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return PrintReal(d); }
    std::string operator()(const std::string& s) const {
      std::string out = "\"";
      for (char c : s) {
        // Only the quote and the backslash are escaped; a line break inside a string is printed as
        // it is.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
      }
      return out + "\"";
    }
    std::string operator()(const Symbol& s) const { return s.name; }
    // std::visit needs an overload for every alternative. Cells are handled below and do not reach
    // this one.
    std::string operator()(const Cons&) const { return {}; }
    std::string operator()(const Ename& e) const { return "<图元名: " + handleToHex(e.handle) + ">"; }
    std::string operator()(const Pickset& p) const { return "<选择集: " + std::to_string(p.items->size()) + ">"; }
  } atom;
  if (!v->AsCons()) return std::visit(atom, v->v);
  std::string out = "(";
  ValuePtr p = v;
  bool first = true;
  // Walks along the tails in a loop and recurses only into the items, so a long flat list does not
  // deepen the stack.
  while (const Cons* c = p->AsCons()) {
    if (!first) out += ' ';
    out += Print(c->car);
    first = false;
    p = c->cdr;
  }
  // A proper list ends in nil and needs nothing more; any other tail is shown after a period.
  if (!p->IsNil()) out += " . " + Print(p);
  return out + ")";
}

// Reads one form and ignores what follows. A caller with several forms can go on from consumed,
// which is written only when the read succeeds.
ValuePtr Read(std::string_view text, std::size_t* consumed) {
  Reader r(text);
  ValuePtr v = r.ReadOne();
  if (consumed) *consumed = r.pos();
  return v;
}

// An unset symbol is not an error but nil.
ValuePtr Environment::Get(const std::string& symbol) const {
  auto it = symbols_.find(upperAscii(symbol));
  return it == symbols_.end() ? MakeNil() : it->second;
}

void Environment::Set(const std::string& symbol, ValuePtr value) {
  std::string key = upperAscii(symbol);
  // Setting nil removes the entry, so a symbol set to nil and one never set are the same and the
  // table holds no nil.
  if (value->IsNil())
    symbols_.erase(key);
  else
    symbols_[key] = std::move(value);
}

ValuePtr Environment::EvalText(std::string_view text, Host& host) { return Eval(Read(text), host); }

ValuePtr Environment::Eval(const ValuePtr& form, Host& host) {
  if (const Symbol* s = form->AsSymbol()) {
    // T stands for itself, and SETQ refuses it as a name, so it cannot be rebound.
    if (s->name == "T") return form;
    return Get(s->name);
  }
  const Cons* c = form->AsCons();
  if (!c) return form;  // numbers, strings, nil evaluate to themselves
  // The head is taken as written and not evaluated, so a list in that place is an error. An empty
  // list does not get here, as it reads as nil.
  const Symbol* head = c->car->AsSymbol();
  if (!head) Fail("函数名错误: " + Print(c->car));
  std::vector<ValuePtr> rest = ListItems(c->cdr);
  // Special forms take their arguments unevaluated.
  if (head->name == "QUOTE") {
    if (rest.size() != 1) Fail("参数个数错误");
    return rest[0];
  }
  if (head->name == "SETQ") {
    if (rest.empty() || rest.size() % 2) Fail("参数个数错误");
    ValuePtr last = MakeNil();
    // Pairs are set one after another, so (setq a 1 b a) gives both the value 1. If a later pair
    // fails, the earlier ones remain set.
    for (std::size_t i = 0; i < rest.size(); i += 2) {
      const Symbol* name = rest[i]->AsSymbol();
      if (!name || name->name == "T") BadArgument(rest[i]);
      last = Eval(rest[i + 1], host);
      Set(name->name, last);
    }
    return last;
  }
  // Arguments are evaluated left to right before the function name is looked up, so their effects
  // happen even when the function is unknown.
  std::vector<ValuePtr> args;
  for (const auto& a : rest) args.push_back(Eval(a, host));
  return Apply(head->name, args, host);
}

// Names are compared exactly and must arrive in upper case, as MakeSymbol leaves them.
ValuePtr Environment::Apply(const std::string& fn, const std::vector<ValuePtr>& args, Host& host) {
  if (fn == "CAR" || fn == "CDR") {
    WantArgs(fn, args, 1, 1);
    // CAR and CDR of nil are nil, so walking past the end of a list does no harm.
    if (args[0]->IsNil()) return MakeNil();
    const Cons* c = args[0]->AsCons();
    if (!c) BadArgument(args[0]);
    return fn == "CAR" ? c->car : c->cdr;
  }
  if (fn == "LIST") return MakeList(args);
  if (fn == "VL-LOAD-COM") {
    WantArgs(fn, args, 0, 0);
    return MakeNil();
  }
  if (fn == "READ") {
    WantArgs(fn, args, 1, 1);
    auto* s = std::get_if<std::string>(&args[0]->v);
    if (!s) BadArgument(args[0]);
    // The form comes back unevaluated; EVAL is what runs it.
    return Read(*s);
  }
  if (fn == "EVAL") {
    WantArgs(fn, args, 1, 1);
    // This is the second evaluation, as Eval has already evaluated the argument once: with a set
    // to 5, (eval 'a) first yields the symbol A and then 5.
    return Eval(args[0], host);
  }
  if (fn == "HANDENT") {
    WantArgs(fn, args, 1, 1);
    auto* s = std::get_if<std::string>(&args[0]->v);
    if (!s) BadArgument(args[0]);
    // A handle that names no live entity of the drawing gives nil.
    if (!host.doc || !host.doc->drawing) return MakeNil();
    Entity* e = host.doc->db().entityByHandle(*s);
    return e ? MakeEname(e->handle) : MakeNil();
  }
  if (fn == "SSADD") {
    WantArgs(fn, args, 0, 2);
    if (args.empty()) {
      ++picksets_;
      return MakePickset();
    }
    Handle h = EnameOf(args[0]);
    if (args.size() == 1) {
      ValuePtr ss = MakePickset();
      std::get<Pickset>(ss->v).items->push_back(h);
      return ss;
    }
    const Pickset& ps = PicksetOf(args[1]);
    // The set is changed in place, so every variable holding it sees the new member. A handle
    // already present is not added twice.
    if (std::find(ps.items->begin(), ps.items->end(), h) == ps.items->end()) ps.items->push_back(h);
    return args[1];
  }
  if (fn == "SSLENGTH") {
    WantArgs(fn, args, 1, 1);
    if (args[0]->IsNil()) BadArgument(args[0]);
    return MakeInt(static_cast<std::int32_t>(PicksetOf(args[0]).items->size()));
  }
  if (fn == "SSNAME") {
    WantArgs(fn, args, 2, 2);
    const Pickset& ps = PicksetOf(args[0]);
    double i = Number(args[1]);
    // Indexes start at 0: a set of three answers 0 to 2, and 3 gives nil. A real index is cut to
    // its whole part, 1.9 to 1.
    if (i < 0 || i >= static_cast<double>(ps.items->size())) return MakeNil();
    return MakeEname((*ps.items)[static_cast<std::size_t>(i)]);
  }
  if (fn == "SSSETFIRST") {
    WantArgs(fn, args, 1, 2);
    // The pickfirst set becomes the one given (nil: none); only live
    // entities of the drawing are gripped.
    std::vector<Handle> grips;
    if (args.size() == 2 && !args[1]->IsNil()) {
      for (Handle h : *PicksetOf(args[1]).items)
        if (host.doc && host.doc->db().entityByHandle(h)) grips.push_back(h);
    }
    // The old pickfirst set is replaced whole, so nil or a missing second argument clears it.
    if (host.doc) host.doc->pickfirst = grips;
    // Both arguments are handed back as given, including a set whose dead handles were left out of
    // the grips.
    return MakeList({args[0], args.size() == 2 ? args[1] : MakeNil()});
  }
  if (fn == "ENTSEL") {
    WantArgs(fn, args, 0, 1);
    std::string prompt = "选择对象: ";
    if (!args.empty()) {
      auto* s = std::get_if<std::string>(&args[0]->v);
      if (!s) BadArgument(args[0]);
      prompt = *s;
    }
    // A host without a picker and a pick that yields nothing both give nil; otherwise the entity
    // name comes first and the picked point second.
    if (!host.pickEntity) return MakeNil();
    auto pick = host.pickEntity(prompt);
    if (!pick) return MakeNil();
    return MakeList({MakeEname(pick->first), PointValue(pick->second)});
  }
  if (fn == "ENTGET") {
    WantArgs(fn, args, 1, 2);
    Handle h = EnameOf(args[0]);
    Entity* e = host.doc ? host.doc->db().entityByHandle(h) : nullptr;
    // A name can outlive its entity, so a handle that finds nothing gives nil and not an error.
    if (!e) return MakeNil();
    return EntityList(*e, h);
  }
  Fail("没有函数定义: " + fn);
}

}  // namespace dravik::cad::lisp
