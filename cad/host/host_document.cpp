// The document object of our CAD and its collections: layers, text
// styles, linetypes, blocks, groups and selection sets.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "cad/db/entities.h"
#include "cad/db/record_references.h"
#include "cad/db/undo_log.h"
#include "cad/dxf/dxf_io.h"
#include "cad/geom/transform.h"
#include "cad/host/drawing_files.h"
#include "cad/host/host_internal.h"
#include "cad/host/host_session.h"

namespace dravik::cad {

using host::Raise;

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------
namespace {

class LayerImpl : public host::Layer {
 public:
  LayerImpl(std::weak_ptr<DocState> s, std::string name) : s_(std::move(s)), name_(std::move(name)) {}
  std::string Name() const override { return rec().name.str(); }
  bool LayerOn() const override { return !rec().off; }
  void SetLayerOn(bool on) override { edit().off = !on; }
  bool Freeze() const override { return rec().frozen(); }
  void SetFreeze(bool f) override {
    auto s = dravik::cad::Lock(s_);
    if (f && s->db().header().getString("$CLAYER", "0") == rec().name.str())
      Raise(host::kInvalidInput, "不能冻结当前图层");
    edit().setFrozen(f);
  }
  bool Lock() const override { return rec().locked(); }
  void SetLock(bool l) override { edit().setLocked(l); }
  int Color() const override { return rec().color; }
  void SetColor(int c) override {
    if (c < 1 || c > 255) Raise(host::kInvalidArgument, "颜色号无效");
    edit().setColor(static_cast<std::int16_t>(c));
  }
  std::string Linetype() const override { return rec().linetype.str(); }
  void SetLinetype(const std::string& n) override {
    auto s = dravik::cad::Lock(s_);
    auto* lt = s->db().linetypes().find(n);
    if (!lt) Raise(host::kNotInDatabase, "线型不存在: " + n);
    edit().linetype = lt->name;
  }
  void Delete() override {
    auto s = dravik::cad::Lock(s_);
    const cad::Layer& r = rec();
    if (r.name.sameNoCase("0") || r.name.sameNoCase(s->db().header().getString("$CLAYER", "0")))
      Raise(host::kInvalidInput, "不能删除图层: " + r.name.str());
    for (const Entity& e : s->db().modelSpace())
      if (e.layer.sameNoCase(r.name)) Raise(host::kInvalidInput, "图层上有对象: " + r.name.str());
    s->db().layers().remove(r.name.str());
  }

 private:
  const cad::Layer& rec() const {
    auto s = dravik::cad::Lock(s_);
    const cad::Layer* l = s->db().layers().find(name_);
    if (!l) Raise(host::kObjectErased, "图层已删除: " + name_);
    return *l;
  }
  // The layer to be changed: the undo log keeps it as it is.
  cad::Layer& edit() const { return dravik::cad::Lock(s_)->db().layers().edit(rec()); }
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
  void SetFontFile(const std::string& f) override { edit().font = f; }
  std::string BigFontFile() const override { return rec().bigFont; }
  void SetBigFontFile(const std::string& f) override { edit().bigFont = f; }
  double Height() const override { return rec().fixedHeight; }
  void SetHeight(double h) override { edit().fixedHeight = h; }
  double Width() const override { return rec().widthFactor; }
  void SetWidth(double w) override {
    if (!(w > 0)) Raise(host::kInvalidArgument, "宽度因子无效");
    edit().widthFactor = w;
  }

 private:
  const cad::TextStyle& rec() const {
    auto s = Lock(s_);
    auto* r = s->db().textStyles().find(name_);
    if (!r) Raise(host::kObjectErased, "文字样式已删除: " + name_);
    return *r;
  }
  // The style to be changed: the undo log keeps it as it is.
  cad::TextStyle& edit() const { return Lock(s_)->db().textStyles().edit(rec()); }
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
    std::vector<Handle> added;
    for (const auto& it : items) {
      Entity* e = EntityOf(it);
      if (!e) Raise(host::kInvalidArgument, "对象无效");
      added.push_back(e->handle);
    }
    // Changed through the drawing, which tells the undo log first.
    auto& g = Lock(s_)->db().editGroup(group());
    g.entities.insert(g.entities.end(), added.begin(), added.end());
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

class DocumentImpl : public host::Document {
 public:
  explicit DocumentImpl(const DocStatePtr& s)
      : s_(s), layers_(s), styles_(s), linetypes_(s), blocks_(s), groups_(s), sets_(s), utility_(MakeUtility(s)) {}

  std::string Name() const override { return Lock(s_)->name; }
  std::string FullName() const override { return Lock(s_)->fullName; }
  host::ApplicationPtr Application() const override {
    auto s = Lock(s_);
    return s->session.lock();
  }
  host::BlockPtr ModelSpace() override {
    // One model space object serves every call (it holds no more than its
    // drawing and name): a program asks for it for every region it makes.
    auto s = Lock(s_);
    if (!modelSpace_) modelSpace_ = MakeBlock(s, "*Model_Space");
    return modelSpace_;
  }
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
    const std::string current = s->db().header().getString("$CLAYER", "0");
    return layers_.Item(s->db().layers().find(current) ? current : std::string("0"));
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

  void StartUndoMark(const std::string& name) override { StartUndoGroup(*Lock(s_), name); }
  void EndUndoMark() override { EndUndoGroup(*Lock(s_)); }

  void SendCommand(const std::string& text) override {
    auto s = Lock(s_);
    auto session = s->session.lock();
    if (!session || !session->GetCommandLine()) Raise(host::kInvalidInput, "命令行不可用");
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
  host::EntityPtr Import(const std::string& fileName, const host::Point3& insertion, double scale) override;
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
    auto session = s.session.lock();
    // Two drawings kept in one file: whichever is saved last loses what the
    // other saved there.
    if (session)
      if (const DocStatePtr other = session->OpenDocumentOf(path, &s))
        Raise(host::kFileError, "保存失败: 文件“" + path + "”已在另一个图形“" + other->name + "”中打开");
    try {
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
  host::BlockPtr modelSpace_;
};

// Whether application groups hold an extension dictionary: what owns one
// stays, for the objects in it would be left owned by nothing (and U, which
// puts records back, does not bring objects back).
bool OwnsObjects(const RawTags& appData) {
  for (const RawTag& t : appData)
    if (t.code == 102 && t.value == "{ACAD_XDICTIONARY") return true;
  return false;
}

bool EntitiesOwnObjects(const BlockDef& b) {
  for (const auto& e : b.entities) {
    if (e->erased()) continue;
    if (OwnsObjects(e->appData)) return true;
    if (e->type() == EntityType::Insert)
      for (const auto& a : static_cast<const Insert&>(*e).attribs)
        if (OwnsObjects(a->appData)) return true;
  }
  return false;
}

// Removes the layers, text styles and blocks that nothing names: what names
// what is NamedRecords' to know (cad/db/record_references.h).  One pass, as
// the CAD's own purge: what only a block removed here names (a layer of its
// entities, a block it inserts) stays, and goes at the next purge.  Kept
// always: layer "0" and "Defpoints", style "Standard", the layouts,
// anonymous blocks, what belongs to a reference drawing or a shape file
// (detached, never purged), and what owns objects.  Layers and styles go
// through their tables, so that U brings them back.
void DocumentImpl::PurgeAll() {
  auto s = Lock(s_);
  Drawing& db = s->db();
  const NamedRecords named(db);
  constexpr std::int16_t kShapeFile = 1, kOfReference = 16;
  std::vector<std::string> drop;
  for (const Layer* l : db.layers())
    if (!named.named(RecordKind::Layer, *l) && !l->name.sameNoCase("0") && !l->name.sameNoCase("Defpoints") &&
        !(l->flags & kOfReference) && !OwnsObjects(l->appData))
      drop.push_back(l->name.str());
  for (const auto& n : drop) db.layers().remove(n);
  drop.clear();
  for (const TextStyle* t : db.textStyles())
    if (!named.named(RecordKind::TextStyle, *t) && !t->name.sameNoCase("Standard") && !t->name.empty() &&
        !(t->flags & (kShapeFile | kOfReference)) && !OwnsObjects(t->appData))
      drop.push_back(t->name.str());
  for (const auto& n : drop) db.textStyles().remove(n);
  drop.clear();
  constexpr std::int16_t kAnonymous = 1, kReference = 4;
  for (const auto& b : db.blocks())
    if (!b->isLayout() && !named.named(*b) && !(b->blockFlags & (kAnonymous | kReference | kOfReference)) &&
        !OwnsObjects(b->recordAppData) && !OwnsObjects(b->blockAppData) && !EntitiesOwnObjects(*b))
      drop.push_back(b->name.str());
  for (const auto& n : drop) db.removeBlock(n);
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

host::EntityPtr DocumentImpl::Import(const std::string& fileName, const host::Point3& insertion, double scale) {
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

host::DocumentPtr MakeDocument(const DocStatePtr& state) {
  if (auto held = state->hostDocument.lock()) return held;
  auto made = std::make_shared<DocumentImpl>(state);
  state->hostDocument = made;
  return made;
}

}  // namespace dravik::cad
