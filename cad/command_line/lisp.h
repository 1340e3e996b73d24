// A small AutoLISP evaluator: the forms that command strings and the
// Visual LISP bridge type into a drawing (setq, ssadd, handent, sssetfirst,
// entget, entsel, car, nil, vl-load-com, and the read and eval that the
// bridge calls by name).
//
// Each document has its own environment (its symbols and its pickfirst
// selection live in the document's state).  Values are immutable except
// selection sets, which ssadd changes in place as AutoLISP does.
//
// Errors are reported as AutoCAD reports them, "; 错误: ..." on the
// command line; LispError carries that text.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cad/db/types.h"

namespace dravik::cad {
struct DocState;
}

namespace dravik::cad::lisp {

struct Value;
using ValuePtr = std::shared_ptr<const Value>;

struct Symbol {
  std::string name;  // upper case
};
struct Cons {
  ValuePtr car, cdr;
};
// An entity name (ename) as AutoLISP hands it out; it stands for a handle.
struct Ename {
  Handle handle = 0;
};
// A LISP selection set; ssadd adds to it in place.
struct Pickset {
  std::shared_ptr<std::vector<Handle>> items;
};
struct Nil {};

struct Value {
  std::variant<Nil, std::int32_t, double, std::string, Symbol, Cons, Ename, Pickset> v;

  bool IsNil() const { return std::holds_alternative<Nil>(v); }
  const Cons* AsCons() const { return std::get_if<Cons>(&v); }
  const Symbol* AsSymbol() const { return std::get_if<Symbol>(&v); }
};

class LispError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

ValuePtr MakeNil();
ValuePtr MakeT();
ValuePtr MakeInt(std::int32_t i);
ValuePtr MakeReal(double d);
ValuePtr MakeString(std::string s);
ValuePtr MakeSymbol(std::string_view name);
ValuePtr MakeCons(ValuePtr car, ValuePtr cdr);
ValuePtr MakeList(const std::vector<ValuePtr>& items);
ValuePtr MakeEname(Handle h);
ValuePtr MakePickset();

// The elements of a proper list (a dotted tail is left out).
std::vector<ValuePtr> ListItems(const ValuePtr& list);
// The printed form AutoCAD shows for a value ("(1 2)", "\"a\"", "nil",
// "<图元名: 1A>", "<选择集: 1>").
std::string Print(const ValuePtr& v);

// Reads one expression from text; throws LispError when the text holds no
// complete expression ("; 错误: 输入的列表有缺陷").  `consumed` receives the
// number of bytes read.
ValuePtr Read(std::string_view text, std::size_t* consumed = nullptr);

// What evaluation needs of the CAD around it.
struct Host {
  DocState* doc = nullptr;
  // entsel: the user picks an entity; nullopt when nothing was picked.
  std::function<std::optional<std::pair<Handle, Point3>>(const std::string& prompt)> pickEntity;
};

// The symbols of one document's LISP environment.
class Environment {
 public:
  ValuePtr Eval(const ValuePtr& form, Host& host);
  // Reads and evaluates one expression typed as text.
  ValuePtr EvalText(std::string_view text, Host& host);
  ValuePtr Get(const std::string& symbol) const;
  void Set(const std::string& symbol, ValuePtr value);
  // Every (read, eval) the Visual LISP bridge asked for, in order: the text
  // read, for tests and the journal.
  std::vector<std::string> bridgeLog;

 private:
  ValuePtr Apply(const std::string& fn, const std::vector<ValuePtr>& args, Host& host);
  std::map<std::string, ValuePtr> symbols_;
  int picksets_ = 0;
};

}  // namespace dravik::cad::lisp
