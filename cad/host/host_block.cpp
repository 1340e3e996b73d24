// Model space and block definitions as automation collections: the Add...
// calls make entities with the drawing's current properties.
#include <QImageReader>
#include <cmath>
#include <filesystem>

#include "cad/db/entities.h"
#include "cad/host/drawing_files.h"
#include "cad/host/host_geometry.h"
#include "cad/host/host_internal.h"
#include "cad/host/host_session.h"

namespace dravik::cad {

using host::Raise;

namespace {

bool Finite(const host::Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
void CheckPoint(const host::Point3& p) {
  if (!Finite(p)) Raise(host::kInvalidArgument, "点坐标无效");
}

class BlockImpl : public host::Block {
 public:
  BlockImpl(const DocStatePtr& s, std::string name)
      : s_(s),
        state_(s.get()),
        name_(std::move(name)),
        model_(equalsNoCase(name_, "*Model_Space")),
        paper_(equalsNoCase(name_, "*Paper_Space")) {}

  std::string Name() const override { return name_; }
  int Count() const override {
    DocState& s = Look(s_, state_);
    if (isModel()) return static_cast<int>(s.db().modelSpace().size());
    if (isPaper()) return static_cast<int>(s.db().paperSpace().size());
    int n = 0;
    for (const auto& e : def(s).entities) n += e->erased() ? 0 : 1;
    return n;
  }
  host::EntityPtr Item(int i) const override {
    auto s = Lock(s_);
    if (i < 0) Raise(host::kInvalidArgument, "索引越界");
    if (isModel() || isPaper()) {
      const EntityList& list = isModel() ? s->db().modelSpace() : s->db().paperSpace();
      if (i >= static_cast<int>(list.size())) Raise(host::kInvalidArgument, "索引越界");
      return MakeEntity(s, list[i]);
    }
    int n = 0;
    for (const auto& e : def(*s).entities)
      if (!e->erased() && n++ == i) return MakeEntity(s, *e);
    Raise(host::kInvalidArgument, "索引越界");
  }

  host::EntityPtr AddLine(const host::Point3& a, const host::Point3& b) override {
    CheckPoint(a);
    CheckPoint(b);
    return add(std::make_unique<Line>(ToDb(a), ToDb(b)));
  }
  host::EntityPtr AddLightWeightPolyline(const std::vector<double>& xy) override {
    if (xy.size() < 4 || xy.size() % 2) Raise(host::kInvalidArgument, "顶点数组无效");
    auto pl = std::make_unique<LwPolyline>();
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
      if (!std::isfinite(xy[i]) || !std::isfinite(xy[i + 1])) Raise(host::kInvalidArgument, "顶点坐标无效");
      pl->points.push_back({xy[i], xy[i + 1]});
    }
    return add(std::move(pl));
  }
  host::EntityPtr AddPolyline(const std::vector<double>& xyz) override { return addPoly(xyz, false); }
  host::EntityPtr Add3DPoly(const std::vector<double>& xyz) override { return addPoly(xyz, true); }
  host::EntityPtr AddCircle(const host::Point3& c, double r) override {
    CheckPoint(c);
    if (!(r > 0)) Raise(host::kInvalidArgument, "半径必须大于零");
    return add(std::make_unique<Circle>(ToDb(c), r));
  }
  host::EntityPtr AddArc(const host::Point3& c, double r, double sa, double ea) override {
    CheckPoint(c);
    if (!(r > 0)) Raise(host::kInvalidArgument, "半径必须大于零");
    return add(std::make_unique<Arc>(ToDb(c), r, radToDeg(sa), radToDeg(ea)));
  }
  host::EntityPtr AddText(const std::string& text, const host::Point3& ins, double height) override {
    CheckPoint(ins);
    if (!(height > 0)) Raise(host::kInvalidArgument, "字高必须大于零");
    auto t = std::make_unique<Text>();
    t->text = text;
    t->insertion = ToDb(ins);
    t->height = height;
    return add(std::move(t));
  }
  host::EntityPtr AddPoint(const host::Point3& p) override {
    CheckPoint(p);
    return add(std::make_unique<PointEntity>(ToDb(p)));
  }
  host::EntityPtr AddSolid(const host::Point3& p1, const host::Point3& p2, const host::Point3& p3,
                           const host::Point3& p4) override {
    auto s = std::make_unique<Solid>();
    const host::Point3* ps[] = {&p1, &p2, &p3, &p4};
    for (int i = 0; i < 4; ++i) {
      CheckPoint(*ps[i]);
      s->corners[i] = ToDb(*ps[i]);
    }
    return add(std::move(s));
  }
  host::EntityPtr InsertBlock(const host::Point3& ins, const std::string& name, double xs, double ys, double zs,
                              double rot) override {
    CheckPoint(ins);
    auto s = Lock(s_);
    if (xs == 0 || ys == 0 || zs == 0) Raise(host::kInvalidArgument, "比例因子不能为零");
    auto session = s->session.lock();
    BlockDef* b = session ? BlockOrBlockFile(*s, name, session->BlockFileFolders(*s)) : nullptr;
    if (!b) Raise(host::kNotInDatabase, "块不存在: " + name);
    auto i = std::make_unique<Insert>();
    i->blockName = b->name;
    i->insertion = ToDb(ins);
    i->xScale = xs;
    i->yScale = ys;
    i->zScale = zs;
    i->rotation = radToDeg(rot);
    return add(std::move(i));
  }
  host::EntityPtr AddRaster(const std::string& file, const host::Point3& ins, double scale, double rot) override;
  host::Entities AddRegion(const host::Entities& curves) override;

 private:
  bool isModel() const { return model_; }
  bool isPaper() const { return paper_; }
  BlockDef& def(DocState& s) const {
    auto* b = s.db().blocks().find(name_);
    if (!b) Raise(host::kObjectErased, "块已删除: " + name_);
    return *b;
  }
  host::EntityPtr add(std::unique_ptr<Entity> e) {
    auto s = Lock(s_);
    s->db().applyCurrentProperties(*e);
    if (isModel() || isPaper()) {
      e->paperSpace = isPaper();
      return MakeEntity(s, s->db().add(std::move(e)));
    }
    return MakeEntity(s, s->db().addToBlock(def(*s), std::move(e)));
  }
  host::EntityPtr addPoly(const std::vector<double>& xyz, bool is3d) {
    if (xyz.size() < 6 || xyz.size() % 3) Raise(host::kInvalidArgument, "顶点数组无效");
    auto pl = std::make_unique<Polyline>();
    if (is3d) pl->flags |= Polyline::kIs3d;
    pl->vertices.reserve(xyz.size() / 3);  // a check draws tens of thousands of flags
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
      PolyVertex v;
      v.location = {xyz[i], xyz[i + 1], xyz[i + 2]};
      if (!std::isfinite(v.location.x) || !std::isfinite(v.location.y) || !std::isfinite(v.location.z))
        Raise(host::kInvalidArgument, "顶点坐标无效");
      v.flags = is3d ? 32 : 0;
      pl->vertices.push_back(v);
    }
    if (!is3d) pl->elevation = xyz[2];
    return add(std::move(pl));
  }

  std::weak_ptr<DocState> s_;
  DocState* state_;  // what s_ points to while it lives
  std::string name_;
  // Which space the name is, told once: a program asks model space for its
  // count and newest items after every string it sends.
  bool model_;
  bool paper_;
};

// A raster image one drawing unit wide before scaling (pictures carry no
// resolution of their own here), so that the scale factor is its width.
host::EntityPtr BlockImpl::AddRaster(const std::string& file, const host::Point3& ins, double scale, double rot) {
  CheckPoint(ins);
  if (!(scale > 0)) Raise(host::kInvalidArgument, "比例因子必须大于零");
  const std::filesystem::path path = NativeFile(file);
  QImageReader reader(QString::fromStdString(path.string()));
  const QSize px = reader.size();
  if (!std::filesystem::exists(path) || !px.isValid() || px.isEmpty())
    Raise(host::kFileError, "无法读取图像文件: " + file);
  auto s = Lock(s_);
  const std::string name = path.stem().string();
  ImageDef& def = s->db().addImageDef(name, path.string(), {double(px.width()), double(px.height())});
  auto img = std::make_unique<Image>();
  img->insertion = ToDb(ins);
  const double unit = scale / px.width();
  img->uVector = {unit * std::cos(rot), unit * std::sin(rot), 0};
  img->vVector = {-unit * std::sin(rot), unit * std::cos(rot), 0};
  img->size = {double(px.width()), double(px.height())};
  img->imageDef = def.handle;
  return add(std::move(img));
}

host::Entities BlockImpl::AddRegion(const host::Entities& curves) {
  auto s = Lock(s_);
  std::vector<const Entity*> raw;
  for (const auto& c : curves) {
    DocStatePtr cs;
    Entity* e = EntityOf(c, &cs);
    if (!e || cs != s) Raise(host::kInvalidArgument, "对象无效");
    raw.push_back(e);
  }
  std::vector<std::unique_ptr<Entity>> regions = hostgeom::RegionsFromCurves(raw);
  if (regions.empty()) Raise(host::kInvalidInput, "没有封闭的边界");
  host::Entities out;
  for (auto& r : regions) out.push_back(add(std::move(r)));
  return out;
}

}  // namespace

host::BlockPtr MakeBlock(const DocStatePtr& state, const std::string& name) {
  return std::make_shared<BlockImpl>(state, name);
}

}  // namespace dravik::cad
