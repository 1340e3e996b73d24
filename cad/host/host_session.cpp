#include "cad/host/host_session.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "cad/dxf/dxf_io.h"
#include "cad/db/entities.h"
#include "cad/host/drawing_files.h"
#include "cad/host/host_internal.h"
#include "cad/geom/transform.h"

namespace dravik::cad {

using host::Raise;

DocStatePtr Lock(const std::weak_ptr<DocState>& weak) {
  DocStatePtr s = weak.lock();
  if (!s || s->closed) host::Raise(host::kObjectErased, "图形已关闭");
  if (auto session = s->session.lock()) session->CheckAlive();
  else host::Raise(host::kNoApplication, "AutoCAD 已关闭");
  ++s->touched;
  return s;
}

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------
namespace {

class LayerImpl : public host::Layer {
 public:
  LayerImpl(std::weak_ptr<DocState> s, std::string name) : s_(std::move(s)), name_(std::move(name)) {}
  std::string Name() const override { return rec().name.str(); }
  bool LayerOn() const override { return !rec().off; }
  void SetLayerOn(bool on) override { rec().off = !on; }
  bool Freeze() const override { return rec().frozen(); }
  void SetFreeze(bool f) override {
    auto s = dravik::cad::Lock(s_);
    if (f && s->db().header().getString("$CLAYER", "0") == rec().name.str())
      Raise(host::kInvalidInput, "不能冻结当前图层");
    rec().setFrozen(f);
  }
  bool Lock() const override { return rec().locked(); }
  void SetLock(bool l) override { rec().setLocked(l); }
  int Color() const override { return rec().color; }
  void SetColor(int c) override {
    if (c < 1 || c > 255) Raise(host::kInvalidArgument, "颜色号无效");
    rec().color = static_cast<std::int16_t>(c);
  }
  std::string Linetype() const override { return rec().linetype.str(); }
  void SetLinetype(const std::string& n) override {
    auto s = dravik::cad::Lock(s_);
    auto* lt = s->db().linetypes().find(n);
    if (!lt) Raise(host::kNotInDatabase, "线型不存在: " + n);
    rec().linetype = lt->name;
  }
  void Delete() override {
    auto s = dravik::cad::Lock(s_);
    cad::Layer& r = rec();
    if (r.name.sameNoCase("0") || r.name.sameNoCase(s->db().header().getString("$CLAYER", "0")))
      Raise(host::kInvalidInput, "不能删除图层: " + r.name.str());
    for (const Entity& e : s->db().modelSpace())
      if (e.layer.sameNoCase(r.name)) Raise(host::kInvalidInput, "图层上有对象: " + r.name.str());
    s->db().layers().remove(r.name.str());
  }

 private:
  cad::Layer& rec() const {
    auto s = dravik::cad::Lock(s_);
    cad::Layer* l = s->db().layers().find(name_);
    if (!l) Raise(host::kObjectErased, "图层已删除: " + name_);
    return *l;
  }
  std::weak_ptr<DocState> s_;
  std::string name_;
};

class LayersImpl : public host::Layers {
 public:
  explicit LayersImpl(std::weak_ptr<DocState> s) : s_(std::move(s)) {}
  int Count() const override { return static_cast<int>(Lock(s_)->db().layers().size()); }
  host::LayerPtr Item(int i) const override {
    auto s = Lock(s_);
    const auto& recs = s->db().layers().records();
    if (i < 0 || i >= static_cast<int>(recs.size())) Raise(host::kInvalidArgument, "索引越界");
    return std::make_shared<LayerImpl>(s_, recs[i]->name.str());
  }
  host::LayerPtr Item(const std::string& name) const override {
    auto s = Lock(s_);
    auto* l = s->db().layers().find(name);
    if (!l) Raise(host::kKeyNotFound, "图层不存在: " + name);
    return std::make_shared<LayerImpl>(s_, l->name.str());
  }
  host::LayerPtr Add(const std::string& name) override {
    auto s = Lock(s_);
    if (name.empty() || name.find_first_of("<>/\\\":;?*|,=`") != std::string::npos)
      Raise(host::kInvalidArgument, "图层名无效: " + name);
    return std::make_shared<LayerImpl>(s_, s->db().addLayer(name).name.str());
  }

 private:
  std::weak_ptr<DocState> s_;
};

class TextStyleImpl : public host::TextStyle {
 public:
  TextStyleImpl(std::weak_ptr<DocState> s, std::string name) : s_(std::move(s)), name_(std::move(name)) {}
  std::string Name() const override { return rec().name.str(); }
  void Delete() override {
    auto s = Lock(s_);
    if (rec().name.sameNoCase("Standard")) Raise(host::kInvalidInput, "不能删除 Standard");
    s->db().textStyles().remove(name_);
  }
  std::string FontFile() const override { return rec().font; }
  void SetFontFile(const std::string& f) override { rec().font = f; }
  std::string BigFontFile() const override { return rec().bigFont; }
  void SetBigFontFile(const std::string& f) override { rec().bigFont = f; }
  double Height() const override { return rec().fixedHeight; }
  void SetHeight(double h) override { rec().fixedHeight = h; }
  double Width() const override { return rec().widthFactor; }
  void SetWidth(double w) override {
    if (!(w > 0)) Raise(host::kInvalidArgument, "宽度因子无效");
    rec().widthFactor = w;
  }

 private:
  cad::TextStyle& rec() const {
    auto s = Lock(s_);
    auto* r = s->db().textStyles().find(name_);
    if (!r) Raise(host::kObjectErased, "文字样式已删除: " + name_);
    return *r;
  }
  std::weak_ptr<DocState> s_;
  std::string name_;
};

class TextStylesImpl : public host::TextStyles {
 public:
  explicit TextStylesImpl(std::weak_ptr<DocState> s) : s_(std::move(s)) {}
  int Count() const override { return static_cast<int>(Lock(s_)->db().textStyles().size()); }
  host::TextStylePtr Item(int i) const override {
    auto s = Lock(s_);
    const auto& recs = s->db().textStyles().records();
    if (i < 0 || i >= static_cast<int>(recs.size())) Raise(host::kInvalidArgument, "索引越界");
    return std::make_shared<TextStyleImpl>(s_, recs[i]->name.str());
  }
  host::TextStylePtr Item(const std::string& name) const override {
    auto s = Lock(s_);
    auto* r = s->db().textStyles().find(name);
    if (!r) Raise(host::kKeyNotFound, "文字样式不存在: " + name);
    return std::make_shared<TextStyleImpl>(s_, r->name.str());
  }
  host::TextStylePtr Add(const std::string& name) override {
    auto s = Lock(s_);
    if (name.empty()) Raise(host::kInvalidArgument, "样式名无效");
    return std::make_shared<TextStyleImpl>(s_, s->db().addTextStyle(name).name.str());
  }

 private:
  std::weak_ptr<DocState> s_;
};

class NamedRecord : public host::TableRecord {
 public:
  NamedRecord(std::string name, std::function<void()> del) : name_(std::move(name)), del_(std::move(del)) {}
  std::string Name() const override { return name_; }
  void Delete() override { del_(); }

 private:
  std::string name_;
  std::function<void()> del_;
};

class LinetypesImpl : public host::Linetypes {
 public:
  explicit LinetypesImpl(std::weak_ptr<DocState> s) : s_(std::move(s)) {}
  int Count() const override { return static_cast<int>(Lock(s_)->db().linetypes().size()); }
  host::TableRecordPtr Item(int i) const override {
    auto s = Lock(s_);
    const auto& recs = s->db().linetypes().records();
    if (i < 0 || i >= static_cast<int>(recs.size())) Raise(host::kInvalidArgument, "索引越界");
    return Record(recs[i]->name.str());
  }
  host::TableRecordPtr Item(const std::string& name) const override {
    auto s = Lock(s_);
    auto* r = s->db().linetypes().find(name);
    if (!r) Raise(host::kKeyNotFound, "线型不存在: " + name);
    return Record(r->name.str());
  }
  void Load(const std::string& name, const std::string& file) override {
    auto s = Lock(s_);
    if (s->db().linetypes().find(name)) Raise(host::kDuplicateKey, "线型已存在: " + name);
    // Linetype files are not read: the definition is made continuous under
    // its name, so that entities can use it.
    if (file.empty()) Raise(host::kFileError, "找不到线型文件");
    s->db().addLinetype(name);
  }

 private:
  host::TableRecordPtr Record(const std::string& name) const {
    auto weak = s_;
    return std::make_shared<NamedRecord>(name, [weak, name] {
      auto s = Lock(weak);
      if (equalsNoCase(name, "ByLayer") || equalsNoCase(name, "ByBlock") || equalsNoCase(name, "Continuous"))
        Raise(host::kInvalidInput, "不能删除线型 " + name);
      s->db().linetypes().remove(name);
    });
  }
  std::weak_ptr<DocState> s_;
};

class BlocksImpl : public host::Blocks {
 public:
  explicit BlocksImpl(std::weak_ptr<DocState> s) : s_(std::move(s)) {}
  int Count() const override { return static_cast<int>(Lock(s_)->db().blocks().size()); }
  host::BlockPtr Item(int i) const override {
    auto s = Lock(s_);
    const auto& recs = s->db().blocks().records();
    if (i < 0 || i >= static_cast<int>(recs.size())) Raise(host::kInvalidArgument, "索引越界");
    return MakeBlock(s, recs[i]->name.str());
  }
  host::BlockPtr Item(const std::string& name) const override {
    auto s = Lock(s_);
    auto* b = s->db().blocks().find(name);
    if (!b) Raise(host::kKeyNotFound, "块不存在: " + name);
    return MakeBlock(s, b->name.str());
  }
  host::BlockPtr Add(const host::Point3& origin, const std::string& name) override {
    auto s = Lock(s_);
    if (name.empty()) Raise(host::kInvalidArgument, "块名无效");
    return MakeBlock(s, s->db().addBlock(name, ToDb(origin)).name.str());
  }

 private:
  std::weak_ptr<DocState> s_;
};

class GroupImpl : public host::Group {
 public:
  GroupImpl(std::weak_ptr<DocState> s, std::string name) : s_(std::move(s)), name_(std::move(name)) {}
  std::string Name() const override { return name_; }
  int Count() const override { return static_cast<int>(group().entities.size()); }
  host::EntityPtr Item(int i) const override {
    auto s = Lock(s_);
    const auto& m = group().entities;
    if (i < 0 || i >= static_cast<int>(m.size())) Raise(host::kInvalidArgument, "索引越界");
    Entity* e = s->db().entityByHandle(m[i]);
    if (!e) Raise(host::kObjectErased, "对象已删除");
    return MakeEntity(s, *e);
  }
  void AppendItems(const host::Entities& items) override {
    auto& g = group();
    for (const auto& it : items) {
      Entity* e = EntityOf(it);
      if (!e) Raise(host::kInvalidArgument, "对象无效");
      g.entities.push_back(e->handle);
    }
  }
  void Delete() override { Lock(s_)->db().removeGroup(name_); }

 private:
  cad::Group& group() const {
    auto s = Lock(s_);
    auto* g = s->db().findGroup(name_);
    if (!g) Raise(host::kObjectErased, "编组已删除: " + name_);
    return *g;
  }
  std::weak_ptr<DocState> s_;
  std::string name_;
};

class GroupsImpl : public host::Groups {
 public:
  explicit GroupsImpl(std::weak_ptr<DocState> s) : s_(std::move(s)) {}
  int Count() const override { return static_cast<int>(Lock(s_)->db().groups().size()); }
  host::GroupPtr Item(int i) const override {
    auto s = Lock(s_);
    const auto& g = s->db().groups();
    if (i < 0 || i >= static_cast<int>(g.size())) Raise(host::kInvalidArgument, "索引越界");
    return std::make_shared<GroupImpl>(s_, g[i]->name.str());
  }
  host::GroupPtr Item(const std::string& name) const override {
    auto s = Lock(s_);
    auto* g = s->db().findGroup(name);
    if (!g) Raise(host::kKeyNotFound, "编组不存在: " + name);
    return std::make_shared<GroupImpl>(s_, g->name.str());
  }
  host::GroupPtr Add(const std::string& name) override {
    auto s = Lock(s_);
    if (s->db().findGroup(name)) Raise(host::kDuplicateKey, "编组已存在: " + name);
    return std::make_shared<GroupImpl>(s_, s->db().addGroup(name).name.str());
  }

 private:
  std::weak_ptr<DocState> s_;
};

class SelectionSetsImpl : public host::SelectionSets {
 public:
  explicit SelectionSetsImpl(std::weak_ptr<DocState> s) : s_(std::move(s)) {}
  int Count() const override { return static_cast<int>(Lock(s_)->selectionSets.size()); }
  host::SelectionSetPtr Item(int i) const override {
    auto s = Lock(s_);
    if (i < 0 || i >= static_cast<int>(s->selectionSets.size())) Raise(host::kInvalidArgument, "索引越界");
    return MakeSelectionSet(s, s->selectionSets[i]);
  }
  host::SelectionSetPtr Item(const std::string& name) const override {
    auto s = Lock(s_);
    for (const auto& set : s->selectionSets)
      if (equalsNoCase(set->name, name)) return MakeSelectionSet(s, set);
    Raise(host::kKeyNotFound, "选择集不存在: " + name);
  }
  host::SelectionSetPtr Add(const std::string& name) override {
    auto s = Lock(s_);
    if (name.empty()) Raise(host::kInvalidArgument, "选择集名无效");
    for (const auto& set : s->selectionSets)
      if (equalsNoCase(set->name, name)) Raise(host::kDuplicateKey, "选择集已存在: " + name);
    auto data = std::make_shared<DocState::SetData>();
    data->name = name;
    s->selectionSets.push_back(data);
    return MakeSelectionSet(s, data);
  }

 private:
  std::weak_ptr<DocState> s_;
};

// ---------------------------------------------------------------------------
// Document
// ---------------------------------------------------------------------------

// The file name of a path in either the Windows or this machine's form.
std::string BaseName(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

class DocumentImpl : public host::Document {
 public:
  explicit DocumentImpl(const DocStatePtr& s)
      : s_(s), layers_(s), styles_(s), linetypes_(s), blocks_(s), groups_(s), sets_(s),
        utility_(MakeUtility(s)) {}

  std::string Name() const override { return Lock(s_)->name; }
  std::string FullName() const override { return Lock(s_)->fullName; }
  host::ApplicationPtr Application() const override {
    auto s = Lock(s_);
    return s->session.lock();
  }
  host::BlockPtr ModelSpace() override { return MakeBlock(Lock(s_), "*Model_Space"); }
  host::BlockPtr PaperSpace() override { return MakeBlock(Lock(s_), "*Paper_Space"); }
  host::Layers& Layers() override { return layers_; }
  host::TextStyles& TextStyles() override { return styles_; }
  host::Linetypes& Linetypes() override { return linetypes_; }
  host::Blocks& Blocks() override { return blocks_; }
  host::Groups& Groups() override { return groups_; }
  host::SelectionSets& SelectionSets() override { return sets_; }
  host::Utility& Utility() override { return *utility_; }

  host::LayerPtr ActiveLayer() const override {
    auto s = Lock(s_);
    std::string name = s->db().header().getString("$CLAYER", "0");
    if (!s->db().layers().find(name)) name = "0";
    return layers_.Item(name);
  }
  void SetActiveLayer(const host::LayerPtr& layer) override {
    auto s = Lock(s_);
    if (!layer) Raise(host::kObjectRequired, "对象变量未设置");
    auto* rec = s->db().layers().find(layer->Name());
    if (!rec) Raise(host::kNotInDatabase, "图层不存在");
    if (rec->frozen()) Raise(host::kInvalidInput, "不能将冻结图层置为当前");
    s->db().setVariable("CLAYER", VarValue(rec->name.str()));
  }

  host::Variant GetVariable(const std::string& name) const override {
    auto s = Lock(s_);
    std::string upper = upperAscii(name);
    if (upper == "VIEWCTR") return host::Point3{s->viewCenter.x, s->viewCenter.y, 0};
    if (upper == "VIEWSIZE") return s->viewHeight;
    if (upper == "SCREENSIZE") {
      auto session = s->session.lock();
      Point2 sz = session ? session->screenSize : Point2{1600, 900};
      return host::Point3{sz.x, sz.y, 0};
    }
    if (upper == "DWGNAME") return s->name;
    VarValue v = s->db().getVariable(upper);
    struct {
      host::Variant operator()(std::monostate) const { Raise(host::kInvalidArgument, "系统变量不存在"); }
      host::Variant operator()(std::int32_t i) const { return i; }
      host::Variant operator()(double d) const { return d; }
      host::Variant operator()(const std::string& t) const { return t; }
      host::Variant operator()(const Point2& p) const { return host::Point3{p.x, p.y, 0}; }
      host::Variant operator()(const Point3& p) const { return ToHost(p); }
    } conv;
    return std::visit(conv, v);
  }
  void SetVariable(const std::string& name, const host::Variant& value) override {
    auto s = Lock(s_);
    std::string upper = upperAscii(name);
    if (upper == "VIEWCTR" || upper == "VIEWSIZE" || upper == "SCREENSIZE" || upper == "DWGNAME")
      Raise(host::kInvalidInput, "只读系统变量: " + name);
    struct {
      VarValue operator()(std::monostate) const { return {}; }
      VarValue operator()(std::int32_t i) const { return i; }
      VarValue operator()(double d) const { return d; }
      VarValue operator()(const std::string& t) const { return t; }
      VarValue operator()(const host::Point3& p) const { return ToDb(p); }
    } conv;
    VarValue v = std::visit(conv, value);
    if (upper == "CLAYER") {
      auto* t = std::get_if<std::string>(&v);
      if (!t || !s->db().layers().find(*t)) Raise(host::kInvalidInput, "图层不存在");
    }
    if (!s->db().setVariable(upper, v)) Raise(host::kInvalidInput, "系统变量值无效: " + name);
  }

  void SendCommand(const std::string& text) override {
    auto s = Lock(s_);
    auto session = s->session.lock();
    if (!session || !session->GetCommandLine())
      Raise(host::kInvalidInput, "命令行不可用");
    session->GetCommandLine()->Execute(s, text);
  }

  host::EntityPtr HandleToObject(const std::string& handle) const override {
    auto s = Lock(s_);
    Entity* e = s->db().entityByHandle(handle);
    if (!e) Raise(host::kKeyNotFound, "句柄无效: " + handle);
    return MakeEntity(s, *e);
  }
  void Regen(host::RegenType) override { Lock(s_); }
  void PurgeAll() override;

  void Export(const std::string& fileName, const std::string& extension,
              const host::SelectionSetPtr& selection) override;
  host::EntityPtr Import(const std::string& fileName, const host::Point3& insertion,
                         double scale) override;
  void Save() override {
    auto s = Lock(s_);
    if (s->fullName.empty()) Raise(host::kFileError, "图形尚未命名");
    SaveTo(*s, s->fullName);
  }
  void SaveAs(const std::string& fileName) override {
    auto s = Lock(s_);
    SaveTo(*s, fileName);
    s->fullName = fileName;
    s->name = BaseName(fileName);
  }
  void Activate() override {
    auto s = Lock(s_);
    if (auto session = s->session.lock()) session->Activate(s);
  }
  void Close(bool saveChanges) override {
    auto s = Lock(s_);
    if (saveChanges) Save();
    if (auto session = s->session.lock()) session->Close(s);
  }

 private:
  static void SaveTo(DocState& s, const std::string& path) {
    try {
      auto session = s.session.lock();
      // The drawing reopens where the user left it.
      s.db().setView(s.viewCenter, s.viewHeight);
      writeDxfFile(s.db(), session ? session->NativePath(path).string() : path);
      s.db().fileName = path;
    } catch (const std::exception& e) {
      Raise(host::kFileError, std::string("保存失败: ") + e.what());
    }
  }

  std::weak_ptr<DocState> s_;
  LayersImpl layers_;
  TextStylesImpl styles_;
  LinetypesImpl linetypes_;
  BlocksImpl blocks_;
  GroupsImpl groups_;
  SelectionSetsImpl sets_;
  std::unique_ptr<host::Utility> utility_;
};

void DocumentImpl::PurgeAll() {
  auto s = Lock(s_);
  Drawing& db = s->db();
  std::vector<std::string> usedLayers, usedStyles, usedLinetypes, usedBlocks;
  auto note = [](std::vector<std::string>& v, const std::string& n) { v.push_back(upperAscii(n)); };
  auto scan = [&](const Entity& e) {
    note(usedLayers, e.layer.str());
    note(usedLinetypes, e.linetype.str());
    if (auto* t = dynamic_cast<const Text*>(&e)) note(usedStyles, t->style.str());
    if (auto* i = dynamic_cast<const Insert*>(&e)) note(usedBlocks, i->blockName.str());
  };
  for (const Entity& e : db.modelSpace()) scan(e);
  for (const Entity& e : db.paperSpace()) scan(e);
  for (const auto& b : db.blocks())
    for (const auto& e : b->entities)
      if (!e->erased()) scan(*e);
  for (const auto& l : db.layers()) note(usedLinetypes, l->linetype.str());
  auto used = [](const std::vector<std::string>& v, const std::string& n) {
    return std::find(v.begin(), v.end(), upperAscii(n)) != v.end();
  };
  const std::string current = db.header().getString("$CLAYER", "0");
  std::vector<std::string> drop;
  for (const auto& l : db.layers())
    if (!used(usedLayers, l->name.str()) && !l->name.sameNoCase("0") && !l->name.sameNoCase(current) &&
        !l->name.sameNoCase("Defpoints"))
      drop.push_back(l->name.str());
  for (const auto& n : drop) db.layers().remove(n);
  drop.clear();
  for (const auto& b : db.blocks())
    if (!b->isLayout() && !used(usedBlocks, b->name.str()) && !(b->blockFlags & 1)) drop.push_back(b->name.str());
  for (const auto& n : drop) db.blocks().remove(n);
  drop.clear();
  const std::string curStyle = db.header().getString("$TEXTSTYLE", "Standard");
  for (const auto& t : db.textStyles())
    if (!used(usedStyles, t->name.str()) && !t->name.sameNoCase("Standard") && !t->name.sameNoCase(curStyle) &&
        !t->name.empty())
      drop.push_back(t->name.str());
  for (const auto& n : drop) db.textStyles().remove(n);
}

void DocumentImpl::Export(const std::string& fileName, const std::string& extension,
                          const host::SelectionSetPtr& selection) {
  auto s = Lock(s_);
  if (upperAscii(extension) != "DXF") Raise(host::kInvalidArgument, "不支持的输出格式: " + extension);
  auto session = s->session.lock();
  const std::string path = session->NativePath(fileName + "." + extension).string();
  // The whole drawing when the set is empty; otherwise the selected model
  // space entities with the drawing's definitions.
  try {
    if (!selection || selection->Count() == 0) {
      writeDxfFile(s->db(), path);
      return;
    }
    std::vector<Handle> keep;
    for (int i = 0; i < selection->Count(); ++i)
      if (Entity* e = EntityOf(selection->Item(i))) keep.push_back(e->handle);
    writeDxfFile(*ExtractDrawing(s->db(), keep, {0, 0, 0}), path);
  } catch (const host::HostError&) {
    throw;
  } catch (const std::exception& e) {
    Raise(host::kFileError, std::string("输出失败: ") + e.what());
  }
}

host::EntityPtr DocumentImpl::Import(const std::string& fileName, const host::Point3& insertion,
                                     double scale) {
  auto s = Lock(s_);
  if (!(scale > 0) || !std::isfinite(scale)) Raise(host::kInvalidArgument, "比例无效");
  auto session = s->session.lock();
  std::unique_ptr<Drawing> src;
  try {
    src = readDxfFile(session->NativePath(fileName).string());
  } catch (const std::exception& e) {
    Raise(host::kFileError, std::string("输入失败: ") + e.what());
  }
  Drawing& db = s->db();
  // Definitions first, so that the entities find their layers and styles.
  MergeDefinitions(db, *src);
  const Affine2 m = Affine2::scalingAbout({0, 0, 0}, scale).then(Affine2::translation({0, 0, 0}, ToDb(insertion)));
  Entity* last = nullptr;
  for (const Entity& e : src->modelSpace()) {
    std::unique_ptr<Entity> copy = e.clone();
    transform(*copy, m);
    last = &db.add(std::move(copy));
  }
  if (!last) return nullptr;
  return MakeEntity(s, *last);
}

}  // namespace

host::DocumentPtr MakeDocument(const DocStatePtr& state) { return std::make_shared<DocumentImpl>(state); }

// ---------------------------------------------------------------------------
// Session
// ---------------------------------------------------------------------------

class CadSession::DocumentsImpl : public host::Documents {
 public:
  explicit DocumentsImpl(CadSession& s) : s_(s) {}
  int Count() const override {
    s_.CheckAlive();
    return static_cast<int>(s_.docs_.size());
  }
  host::DocumentPtr Item(int i) const override {
    s_.CheckAlive();
    if (i < 0 || i >= static_cast<int>(s_.docs_.size())) Raise(host::kInvalidArgument, "索引越界");
    return MakeDocument(s_.docs_[i]);
  }
  // A new drawing, from a template drawing when one is named.  A template
  // named without a folder that is not found ("ACAD.DWT") is the CAD's
  // own default template, the empty drawing.
  host::DocumentPtr Add(const std::string& templateName) override {
    s_.CheckAlive();
    if (templateName.empty()) return s_.NewDrawing();
    const std::filesystem::path native = s_.NativePath(templateName);
    const bool hasFolder = templateName.find_first_of("/\\:") != std::string::npos;
    if (!std::filesystem::exists(native)) {
      if (hasFolder) Raise(host::kFileError, "找不到样板文件: " + templateName);
      return s_.NewDrawing();
    }
    std::unique_ptr<Drawing> d;
    try {
      d = readDxfFile(native.string());
    } catch (const std::exception& e) {
      Raise(host::kFileError, std::string("样板文件无效: ") + e.what());
    }
    d->fileName.clear();
    return s_.OpenDrawing(std::move(d), "");
  }
  host::DocumentPtr Open(const std::string& fileName) override {
    s_.CheckAlive();
    std::unique_ptr<Drawing> d;
    LoadReport report;
    bool repaired = false;
    try {
      d = recoverDxfFile(s_.NativePath(fileName).string(), report, &repaired);
    } catch (const std::exception& e) {
      Raise(host::kFileError, std::string("打开图形失败: ") + e.what());
    }
    // A damaged drawing opens as the CAD's recover opens it; the user is
    // told what was repaired.
    if (repaired) s_.Input().Print(recoveryMessage(fileName, report));
    return s_.OpenDrawing(std::move(d), fileName);
  }

 private:
  CadSession& s_;
};

CadSession::CadSession(InputSource& input)
    : input_(&input), ownCommandLine_(MakeCommandLine(*this)), documents_(std::make_unique<DocumentsImpl>(*this)) {
  commandLine_ = ownCommandLine_.get();
}

CadSession::~CadSession() = default;

std::filesystem::path CadSession::NativePath(const std::string& path) const {
  if (nativePath) return nativePath(path);
  // The program's drive map when platform services run ("d:\\TempDwg.dwg"
  // lands in the D folder); otherwise the path as it is.
  if (platform::HasCurrent()) return platform::NativePath(path);
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  return std::filesystem::path(p);
}

std::vector<std::filesystem::path> CadSession::BlockFileFolders(const DocState& doc) const {
  std::vector<std::string> folders;
  if (!doc.fullName.empty()) {
    std::string own = doc.fullName;
    std::replace(own.begin(), own.end(), '\\', '/');
    const std::size_t slash = own.find_last_of('/');
    if (slash != std::string::npos) folders.push_back(doc.fullName.substr(0, slash));
  }
  for (const std::string& f : searchFolders) folders.push_back(f);
  if (programSearchFolders)
    for (std::string& f : programSearchFolders()) folders.push_back(std::move(f));
  std::vector<std::filesystem::path> out;
  for (const std::string& f : folders) out.push_back(NativePath(f));
  return out;
}

void CadSession::CheckAlive() const {
  if (!alive_) Raise(host::kNoApplication, "AutoCAD 已关闭");
}

bool CadSession::Visible() const {
  CheckAlive();
  return visible_;
}
void CadSession::SetVisible(bool v) {
  CheckAlive();
  visible_ = v;
}
std::string CadSession::Caption() const {
  CheckAlive();
  // Our own name: this CAD is not the product the commands were made for.
  std::string caption = "Dravik 制图";
  if (active_) caption += " - [" + active_->name + "]";
  return caption;
}
int CadSession::WindowState() const {
  CheckAlive();
  return windowState_;
}
void CadSession::SetWindowState(int state) {
  CheckAlive();
  if (state < 1 || state > 3) Raise(host::kInvalidArgument, "窗口状态无效");
  windowState_ = state;
}
std::shared_ptr<host::VlApplication> CadSession::GetInterfaceObject(const std::string& progId) {
  CheckAlive();
  std::weak_ptr<CadSession> self = weak_from_this();
  // The Visual LISP objects belong to the drawing's own LISP, whichever
  // command line SendCommand types into.
  auto vl = ownCommandLine_->InterfaceObject(version_, progId, [self] {
    auto s = self.lock();
    if (!s || !s->Alive()) Raise(host::kNoApplication, "AutoCAD 已关闭");
    DocStatePtr doc = s->ActiveState();
    if (!doc) Raise(host::kNoActiveDocument, "没有打开的图形");
    return doc;
  });
  if (!vl) Raise(host::kNoApplication, "ActiveX 部件不能创建对象: " + progId);
  return vl;
}

std::string CadSession::Version() const {
  CheckAlive();
  return version_;
}
host::DocumentPtr CadSession::ActiveDocument() const {
  CheckAlive();
  if (!active_) Raise(host::kNoActiveDocument, "没有打开的图形");
  return MakeDocument(active_);
}
host::Documents& CadSession::Documents() {
  CheckAlive();
  return *documents_;
}

namespace {
void Zoom(DocState& s, Point2 c, double height) {
  if (!(height > 0) || !std::isfinite(height) || !std::isfinite(c.x) || !std::isfinite(c.y))
    Raise(host::kInvalidArgument, "缩放范围无效");
  s.viewCenter = c;
  s.viewHeight = height;
}
}  // namespace

void CadSession::ZoomWindow(const host::Point3& a, const host::Point3& b) {
  CheckAlive();
  if (!active_) Raise(host::kNoActiveDocument, "没有打开的图形");
  double w = std::abs(b.x - a.x), h = std::abs(b.y - a.y);
  double aspect = screenSize.x / screenSize.y;
  double height = std::max(h, w / aspect);
  if (height == 0) height = 1e-6;
  Zoom(*active_, {(a.x + b.x) / 2, (a.y + b.y) / 2}, height);
}
void CadSession::ZoomExtents() {
  CheckAlive();
  if (!active_) Raise(host::kNoActiveDocument, "没有打开的图形");
  Box ext = active_->db().extents();
  if (ext.empty()) return;
  ZoomWindow(ToHost(ext.min), ToHost(ext.max));
}
void CadSession::ZoomAll() { ZoomExtents(); }
void CadSession::ZoomCenter(const host::Point3& c, double magnify) {
  CheckAlive();
  if (!active_) Raise(host::kNoActiveDocument, "没有打开的图形");
  Zoom(*active_, {c.x, c.y}, magnify);
}
void CadSession::ZoomScaled(double scale, int scaleType) {
  CheckAlive();
  if (!active_) Raise(host::kNoActiveDocument, "没有打开的图形");
  if (!(scale > 0)) Raise(host::kInvalidArgument, "缩放比例无效");
  // 0 absolute (to the drawing limits' height), 1 relative to the current view.
  double base = scaleType == 1 ? active_->viewHeight : active_->viewHeight;
  Zoom(*active_, active_->viewCenter, base / scale);
}

host::DocumentPtr CadSession::OpenDrawing(std::unique_ptr<Drawing> drawing, const std::string& path) {
  CheckAlive();
  auto s = std::make_shared<DocState>();
  s->drawing = std::move(drawing);
  s->session = weak_from_this();
  s->fullName = path;
  s->name = path.empty() ? "Drawing" + std::to_string(++untitled_) + ".dwg" : BaseName(path);
  Box ext = s->db().extents();
  if (!ext.empty()) {
    s->viewCenter = {(ext.min.x + ext.max.x) / 2, (ext.min.y + ext.max.y) / 2};
    s->viewHeight = std::max(ext.max.y - ext.min.y, (ext.max.x - ext.min.x) * screenSize.y / screenSize.x);
    if (s->viewHeight <= 0) s->viewHeight = 1;
    // The view the drawing was saved with, where it shows some of the
    // drawing; a program's default view of nothing would show an empty
    // window.
    if (const auto saved = s->db().savedView()) {
      const double halfHeight = saved->height / 2, halfWidth = halfHeight * screenSize.x / screenSize.y;
      const bool showsSome = saved->center.x - halfWidth <= ext.max.x && saved->center.x + halfWidth >= ext.min.x &&
                             saved->center.y - halfHeight <= ext.max.y && saved->center.y + halfHeight >= ext.min.y;
      if (showsSome) {
        s->viewCenter = saved->center;
        s->viewHeight = saved->height;
      }
    }
  }
  docs_.push_back(s);
  active_ = s;
  return MakeDocument(s);
}

host::DocumentPtr CadSession::NewDrawing() { return OpenDrawing(std::make_unique<Drawing>(), ""); }

DocStatePtr CadSession::ActiveState() const { return active_; }

void CadSession::Activate(const DocStatePtr& doc) {
  CheckAlive();
  if (std::find(docs_.begin(), docs_.end(), doc) != docs_.end()) active_ = doc;
}

void CadSession::Close(const DocStatePtr& doc) {
  auto it = std::find(docs_.begin(), docs_.end(), doc);
  if (it == docs_.end()) return;
  doc->closed = true;
  docs_.erase(it);
  if (active_ == doc) active_ = docs_.empty() ? nullptr : docs_.back();
}

void CadSession::Shutdown() {
  for (auto& d : docs_) d->closed = true;
  docs_.clear();
  active_.reset();
  alive_ = false;
}

CadServer::~CadServer() {
  if (session_) session_->Shutdown();
}

std::shared_ptr<CadSession> CadServer::Start() {
  if (!session_) session_ = std::make_shared<CadSession>(*input_);
  return session_;
}

void CadServer::Stop() {
  if (session_) session_->Shutdown();
  session_.reset();
}

host::ApplicationPtr CadServer::GetRunning() {
  if (!session_) Raise(host::kNoApplication, "ActiveX 部件不能创建对象");
  return session_;
}

host::ApplicationPtr CadServer::Create() { return Start(); }

}  // namespace dravik::cad
