/*
 * Lets a caller reach a drawing's LISP evaluator through a chain of objects: application,
 * document, function table, function. The objects hold no LISP state themselves; each passes on a
 * weak reference to the drawing, and a call locks it and works in the environment stored there.
 * Results come back wrapped, so the value of one call can be an argument of the next, as when
 * READ's expression is handed to EVAL.
 */
#include "cad/command_line/lisp_vl.h"

#include "cad/command_line/lisp.h"
#include "cad/db/types.h"
#include "shell/host/error.h"

namespace dravik::cad {

namespace {

class ValueImpl : public host::VlValue {
 public:
  explicit ValueImpl(lisp::ValuePtr v) : v_(std::move(v)) {}
  // Integers, reals and strings pass as themselves, a string without quotes. Everything else
  // becomes its printed text, so nil arrives as "nil" and a list as "(1 2)".
  host::Variant AsVariant() const override {
    if (auto* i = std::get_if<std::int32_t>(&v_->v)) return *i;
    if (auto* d = std::get_if<double>(&v_->v)) return *d;
    if (auto* s = std::get_if<std::string>(&v_->v)) return *s;
    return lisp::Print(v_);
  }
  const lisp::ValuePtr& value() const { return v_; }

 private:
  lisp::ValuePtr v_;
};

// A function of one drawing's LISP environment, called by name.
class FunctionImpl : public host::VlFunction {
 public:
  // Symbol names are upper case, so "read" and "Read" both have to become READ for the comparison
  // in funcall to match.
  FunctionImpl(std::weak_ptr<DocState> doc, std::string name) : doc_(std::move(doc)), name_(upperAscii(name)) {}

  host::VlValuePtr funcall(const std::vector<host::VlArgument>& args) override {
    DocStatePtr doc = doc_.lock();
    if (!doc || doc->closed) host::Raise(host::kObjectErased, "图形已关闭");
    // The environment is made on first use and stays with the drawing, so symbols set by one call
    // are there for the next.
    if (!doc->lisp) doc->lisp = std::make_shared<lisp::Environment>();
    std::vector<lisp::ValuePtr> values;
    for (const auto& a : args) {
      if (auto* s = std::get_if<std::string>(&a))
        values.push_back(lisp::MakeString(*s));
      else if (auto* v = dynamic_cast<const ValueImpl*>(std::get<host::VlValuePtr>(a).get()))
        values.push_back(v->value());
      else
        host::Raise(host::kTypeMismatch, "类型不匹配");
    }
    lisp::Host host;
    host.doc = doc.get();
    try {
      if (name_ == "READ") {
        if (values.size() != 1 || !std::holds_alternative<std::string>(values[0]->v))
          host::Raise(host::kTypeMismatch, "类型不匹配");
        const std::string& text = std::get<std::string>(values[0]->v);
        // Logged before parsing, so text that Read rejects is in the log too.
        doc->lisp->bridgeLog.push_back(text);
        return std::make_shared<ValueImpl>(lisp::Read(text));
      }
      // Any other function: the call (name arg ...) with its arguments
      // quoted, as funcall passes values.
      std::vector<lisp::ValuePtr> form = {lisp::MakeSymbol(name_)};
      // Without QUOTE the arguments would be evaluated once too often: EVAL given (LIST 1 2) would
      // first reduce it to (1 2) and then try to call 1 as a function.
      for (const auto& v : values) form.push_back(lisp::MakeList({lisp::MakeSymbol("QUOTE"), v}));
      return std::make_shared<ValueImpl>(doc->lisp->Eval(lisp::MakeList(form), host));
    } catch (const lisp::LispError& e) {
      // LISP errors leave as host errors that carry the same text.
      host::Raise(host::kE_FAIL, e.what());
    }
  }

 private:
  // Weak, so a function object that a caller keeps does not hold the drawing in memory.
  std::weak_ptr<DocState> doc_;
  std::string name_;
};

class FunctionsImpl : public host::VlFunctions {
 public:
  explicit FunctionsImpl(std::weak_ptr<DocState> doc) : doc_(std::move(doc)) {}
  // Any name yields an object; an unknown one is noticed only when it is called.
  std::shared_ptr<host::VlFunction> Item(const std::string& name) override {
    return std::make_shared<FunctionImpl>(doc_, name);
  }

 private:
  std::weak_ptr<DocState> doc_;
};

class DocumentImpl : public host::VlDocument {
 public:
  explicit DocumentImpl(std::weak_ptr<DocState> doc) : doc_(std::move(doc)) {}
  std::shared_ptr<host::VlFunctions> Functions() override { return std::make_shared<FunctionsImpl>(doc_); }

 private:
  std::weak_ptr<DocState> doc_;
};

class ApplicationImpl : public host::VlApplication {
 public:
  explicit ApplicationImpl(std::function<DocStatePtr()> activeDocument) : activeDocument_(std::move(activeDocument)) {}
  std::shared_ptr<host::VlDocument> ActiveDocument() override {
    // Asked anew each time, so the application follows a change of drawing, while a document
    // object already handed out stays with its own.
    return std::make_shared<DocumentImpl>(activeDocument_());
  }

 private:
  std::function<DocStatePtr()> activeDocument_;
};

}  // namespace

std::shared_ptr<host::VlApplication> VlInterfaceObject(const std::string& version, const std::string& progId,
                                                       std::function<DocStatePtr()> activeDocument) {
  const std::string wanted = host::VlProgId(host::MajorRelease(version));
  // The empty check comes first because an empty progId would otherwise equal an empty wanted
  // name.
  if (wanted.empty() || !equalsNoCase(wanted, progId)) return nullptr;
  return std::make_shared<ApplicationImpl>(std::move(activeDocument));
}

}  // namespace dravik::cad
