// Stand-ins for the commands of the surveying add-on (CASS) that the
// system types onto the command line.  Their behaviour is ours: each takes
// exactly the answers the system sends and leaves the drawing as the
// system relies on afterwards (docs/command-line.md tells each one).
//
// The feature code of an entity is the first string of its extended data
// (application "SOUTH" when we write it).  Symbol blocks of the add-on's
// library ("gc200", "gc209", ...) are made as small placeholders the first
// time a command needs them.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "cad/command_line/command_line.h"
#include "cad/db/entities.h"

namespace dravik::cad {

namespace {

constexpr const char* kCodeApp = "SOUTH";
constexpr const char* kElevationCode = "202101";

std::string Trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The feature-code record, as CASS keeps it: "SOUTH" (any letter case),
// else the older "Radoz"; none when the entity carries neither.
std::optional<XData::Record> FeatureRecord(const Entity& e) {
  if (auto r = e.xdata.find(kCodeApp)) return r;
  return e.xdata.find("Radoz");
}

// The feature code: the first string of the feature-code record; an entity
// without one gives the first string of its first record, as before.
std::string CodeOf(const Entity& e) {
  if (const auto r = FeatureRecord(e)) {
    for (const auto& it : *r)
      if (it.code == 1000) return it.text();
    return {};
  }
  for (const auto& rec : e.xdata.records())
    for (const auto& it : rec)
      if (it.code == 1000) return it.text();
  return {};
}

// Writes the code into the record the entity carries, keeping its name; a
// new record is a "SOUTH" one.  Other applications' records stay.
void SetCode(CommandContext& c, Entity& e, const std::string& code) {
  c.Changing(e);
  const auto r = FeatureRecord(e);
  const std::string app = r && !r->empty() ? (*r)[0].text() : std::string(kCodeApp);
  c.db().setXData(e, {XItem(1001, app), XItem(1000, code)});
}

// The map scale factor of symbols: 1 at 1:1000 (USERR1 is the scale
// denominator; 1:500 when it is not set).
double SymbolScale(const Drawing& db) {
  VarValue v = db.getVariable("USERR1");
  double d = std::holds_alternative<double>(v) ? std::get<double>(v) : 0;
  return d > 0 ? d / 1000 : 0.5;
}

BlockDef& SymbolBlock(Drawing& db, const std::string& name) {
  if (BlockDef* b = db.blocks().find(name)) return *b;
  BlockDef& b = db.addBlock(name, {0, 0, 0});
  db.addToBlock(b, std::make_unique<Circle>(Point3{0, 0, 0}, 0.5));
  db.addToBlock(b, std::make_unique<PointEntity>(Point3{0, 0, 0}));
  return b;
}

// The symbol block and layer the stand-in draws a code with.
struct Symbol {
  std::string block;
  std::string layer;
  enum class Asks { Nothing, Direction, HeightAndName } asks = Asks::Nothing;
};

Symbol SymbolOf(const std::string& code) {
  if (code == kElevationCode) return {"gc200", "GCD"};
  if (code.rfind("131", 0) == 0) return {"gc209", "KZD", Symbol::Asks::HeightAndName};
  if (code == "143901" || code == "143702") return {"gc" + code, "JMD", Symbol::Asks::Direction};
  std::string layer = code.rfind("14", 0) == 0                                 ? "JMD"
                      : (code.rfind("21", 0) == 0 || code.rfind("20", 0) == 0) ? "ZBTZ"
                                                                               : "0";
  return {"gc" + code, layer};
}

Entity& AddSymbol(CommandContext& c, const std::string& block, const std::string& layer, Point3 at, double rotationDeg,
                  const std::string& code) {
  Drawing& db = c.db();
  BlockDef& b = SymbolBlock(db, block);
  auto ins = std::make_unique<Insert>();
  db.applyCurrentProperties(*ins);
  ins->layer = db.addLayer(layer).name;
  ins->blockName = b.name;
  ins->insertion = at;
  ins->xScale = ins->yScale = SymbolScale(db);
  ins->rotation = rotationDeg;
  Entity& e = c.Add(std::move(ins));
  db.setXData(e, {XItem(1001, kCodeApp), XItem(1000, code)});
  return e;
}

Entity& AddLabel(CommandContext& c, const std::string& text, const std::string& layer, Point3 at) {
  Drawing& db = c.db();
  auto t = std::make_unique<Text>();
  db.applyCurrentProperties(*t);
  t->layer = db.addLayer(layer).name;
  t->text = text;
  t->insertion = at;
  t->height = 2 * SymbolScale(db);
  return c.Add(std::move(t));
}

std::string Fixed(double v, int decimals) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(decimals);
  o << v;
  return o.str();
}

// An elevation point: its symbol with the height in z, and its annotation.
void AddElevationPoint(CommandContext& c, Point3 p) {
  AddSymbol(c, "gc200", "GCD", p, 0, kElevationCode);
  double s = SymbolScale(c.db());
  AddLabel(c, Fixed(p.z, 2), "GCD", {p.x + s, p.y - s, 0});
}

std::vector<Entity*> Live(CommandContext& c, const std::vector<Handle>& sel) {
  std::vector<Entity*> out;
  for (Handle h : sel)
    if (Entity* e = c.db().entityByHandle(h)) out.push_back(e);
  return out;
}

std::vector<Entity*> OnLayer(CommandContext& c, const std::string& layer, EntityType type) {
  std::vector<Entity*> out;
  for (Entity& e : c.db().modelSpace())
    if (e.layer.sameNoCase(layer) && e.type() == type) out.push_back(&e);
  return out;
}

// --- MSSX: select the entities of one feature code -------------------------

void Mssx(CommandContext& c) {
  std::string how = c.GetKeyword("选择方式 [8-图层/10-编码] <10>: ", {"8", "10"}, "10");
  std::string key = Trim(c.GetText(how == "8" ? "输入图层名: " : "输入编码: ", true));
  std::vector<Handle> found;
  for (Entity& e : c.db().modelSpace()) {
    bool hit = how == "8" ? e.layer.sameNoCase(key) : (!key.empty() && CodeOf(e) == key);
    if (hit) found.push_back(e.handle);
  }
  c.Print("共选中 " + std::to_string(found.size()) + " 个实体。");
  if (found.empty()) return;
  c.doc().previousSelection = found;
  c.doc().pickfirst = found;
}

// --- bmtobm: code to code, or code to layer --------------------------------

void Bmtobm(CommandContext& c) {
  std::string how = c.GetKeyword("编码转换 [1-编码改编码/3-编码改图层] <3>: ", {"1", "3"}, "3");
  std::string code = c.GetText("输入编码: ", false);
  std::string target = c.GetText(how == "1" ? "输入新编码: " : "输入图层名: ", false);
  if (code.empty() || target.empty()) return;
  int n = 0;
  for (Entity& e : c.db().modelSpace()) {
    if (CodeOf(e) != code) continue;
    ++n;
    if (how == "1") {
      SetCode(c, e, target);
    } else {
      c.Changing(e);
      e.layer = c.db().addLayer(target).name;
      c.db().touch(e);
    }
  }
  c.Print("处理了 " + std::to_string(n) + " 个实体。");
}

// --- CASSHUANJING: the add-on's drawing environment ------------------------

void CassHuanjing(CommandContext& c) {
  Drawing& db = c.db();
  struct StyleDef {
    const char* name;
    const char* font;
    const char* bigFont;
  };
  const StyleDef styles[] = {{"等线体", "rs.shx", "hzdx.shx"},
                             {"仿宋体", "rs.shx", "hzfs.shx"},
                             {"宋体", "rs.shx", "hztxt.shx"},
                             {"HZ", "hztxt.shx", ""}};
  for (const auto& s : styles)
    if (!db.textStyles().find(s.name)) {
      TextStyle& st = db.textStyles().edit(db.addTextStyle(s.name));
      st.font = s.font;
      st.bigFont = s.bigFont;
    }
  for (const char* layer : {"JMD", "DLSS", "GCD", "KZD", "ZBTZ", "DGX", "SXSS", "GXYZ", "ASSIST"}) db.addLayer(layer);
  db.registerApp(kCodeApp);
  VarValue scale = db.getVariable("USERR1");
  if (!std::holds_alternative<double>(scale) || std::get<double>(scale) <= 0) db.setVariable("USERR1", VarValue(500.0));
  c.Print("CASS 绘图环境已加载。");
}

// --- TKtoTK: block references renamed, moved to a layer, or coded ----------

void TkToTk(CommandContext& c) {
  std::string how = c.GetKeyword("图块转换 [1-换块名/3-改图层/5-赋编码] <1>: ", {"1", "3", "5"}, "1");
  std::string block = c.GetText(how == "1" ? "输入原块名: " : "输入块名: ", false);
  std::string target = c.GetText(how == "1" ? "输入新块名: " : how == "3" ? "输入图层名: " : "输入编码: ", false);
  if (block.empty() || target.empty()) return;
  Drawing& db = c.db();
  int n = 0;
  std::vector<Insert*> refs;
  for (Entity& e : db.modelSpace())
    if (e.type() == EntityType::Insert && static_cast<Insert&>(e).blockName.sameNoCase(block))
      refs.push_back(&static_cast<Insert&>(e));
  for (Insert* ins : refs) {
    ++n;
    if (how == "5") {
      SetCode(c, *ins, target);
      continue;
    }
    c.Changing(*ins);
    if (how == "1")
      ins->blockName = SymbolBlock(db, target).name;
    else
      ins->layer = db.addLayer(target).name;
    db.touch(*ins);
  }
  c.Print("处理了 " + std::to_string(n) + " 个图块。");
}

// --- cetoce: entities coded by layer or by selection -----------------------

void Cetoce(CommandContext& c) {
  std::string how = c.GetKeyword("赋编码方式 [1-选择实体/3-按图层] <3>: ", {"1", "3"}, "3");
  std::vector<Entity*> targets;
  if (how == "3") {
    std::string layer = c.GetText("输入图层名: ", false);
    for (Entity& e : c.db().modelSpace())
      if (e.layer.sameNoCase(layer)) targets.push_back(&e);
  } else {
    targets = Live(c, c.SelectObjects());
  }
  std::string code = c.GetText("输入编码: ", false);
  if (code.empty()) return;
  for (Entity* e : targets) SetCode(c, *e, code);
  c.Print("共赋编码 " + std::to_string(targets.size()) + " 个实体。");
}

// --- LINKSJX1: block references become elevation points --------------------

void LinkSjx1(CommandContext& c) {
  std::string how = c.GetKeyword("连接方式 [1-全图/2-选择] <1>: ", {"1", "2"}, "1");
  std::vector<Entity*> source = how == "2" ? Live(c, c.SelectObjects()) : OnLayer(c, "GCD", EntityType::Insert);
  int n = 0;
  for (Entity* e : source) {
    if (e->type() != EntityType::Insert) continue;
    AddElevationPoint(c, static_cast<Insert&>(*e).insertion);
    ++n;
  }
  c.Print("生成高程点 " + std::to_string(n) + " 个。");
}

// --- ZHKZD: elevation points through a data file, thinned ------------------

void Zhkzd(CommandContext& c) {
  c.GetKeyword("输出方式 [1-生成数据文件] <1>: ", {"1"}, "1");
  std::string out = c.GetText("输入数据文件名: ", true);
  if (out.empty()) return;
  // Written: one line per elevation point, name,code,x,y,z (the add-on's
  // coordinate data format); the points and their annotations then go.
  std::vector<Entity*> points;
  for (Entity* e : OnLayer(c, "GCD", EntityType::Insert))
    if (CodeOf(*e) == kElevationCode) points.push_back(e);
  {
    std::ofstream f(c.NativePath(out), std::ios::binary);
    if (!f) {
      c.Print("无法创建文件“" + out + "”。");
      return;
    }
    int k = 0;
    for (Entity* e : points) {
      Point3 p = static_cast<Insert&>(*e).insertion;
      f << ++k << "," << kElevationCode << "," << Fixed(p.x, 3) << "," << Fixed(p.y, 3) << "," << Fixed(p.z, 3)
        << "\r\n";
    }
  }
  for (Entity* e : points) c.Erase(*e);
  for (Entity* t : OnLayer(c, "GCD", EntityType::Text)) c.Erase(*t);
  std::string in = c.GetText("选择数据文件: ", true);
  double scale = c.GetNumber("输入比例尺 1:<500>: ", 500.0).value_or(500);
  double mm = c.GetNumber("过滤距离(图上毫米) <10>: ", 10.0).value_or(10);
  std::ifstream f(c.NativePath(in), std::ios::binary);
  if (!f) {
    c.Print("找不到文件“" + in + "”。");
    return;
  }
  // Thinning: a point is kept when it lies at least the filter distance
  // (on the ground) from every point kept before it.
  const double ground = mm * scale / 1000;
  std::vector<Point3> kept;
  for (std::string line; std::getline(f, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::stringstream ss(line);
    std::vector<std::string> fields;
    for (std::string field; std::getline(ss, field, ',');) fields.push_back(Trim(field));
    double x, y, z;
    if (fields.size() < 5 || !ParseNumberText(fields[2], x) || !ParseNumberText(fields[3], y) ||
        !ParseNumberText(fields[4], z))
      continue;
    bool clear =
        std::all_of(kept.begin(), kept.end(), [&](const Point3& k) { return std::hypot(k.x - x, k.y - y) >= ground; });
    if (clear) kept.push_back({x, y, z});
  }
  for (const Point3& p : kept) AddElevationPoint(c, p);
  c.Print("展绘高程点 " + std::to_string(kept.size()) + " 个。");
}

// --- EXPLODEGCD: elevation points become plain block references ------------

void ExplodeGcd(CommandContext& c) {
  int n = 0;
  for (Entity* e : Live(c, c.SelectObjects("选择高程点: "))) {
    if (e->type() != EntityType::Insert || CodeOf(*e) != kElevationCode) continue;
    c.Changing(*e);
    e->xdata.remove(kCodeApp);
    ++n;
  }
  c.Print("分解高程点 " + std::to_string(n) + " 个。");
}

// --- dd: draw the symbol of a feature code ---------------------------------

void Dd(CommandContext& c) {
  std::string code = c.GetText("输入地物编码: ", false);
  if (code.empty()) return;
  Symbol sym = SymbolOf(code);
  auto at = c.GetPoint("指定点位: ");
  Point3 p = *at;
  double rotation = 0;
  if (sym.asks == Symbol::Asks::Direction) {
    Request r;
    r.prompt = "指定方向(角度或点) <0>: ";
    r.point = true;
    r.number = true;
    Reply a = c.Ask(r);
    if (a.kind == Reply::Kind::Number)
      rotation = a.number;
    else if (a.kind == Reply::Kind::Point)
      rotation = radToDeg(std::atan2(a.point.y - p.y, a.point.x - p.x));
  }
  if (sym.asks == Symbol::Asks::HeightAndName) {
    p.z = c.GetNumber("输入高程 <0>: ", 0.0).value_or(0);
    std::string name = c.GetText("输入点名: ", false);
    AddSymbol(c, sym.block, sym.layer, p, 0, code);
    double s = SymbolScale(c.db());
    AddLabel(c, name, sym.layer, {p.x + 1.5 * s, p.y + 0.2 * s, 0});
    AddLabel(c, Fixed(p.z, 3), sym.layer, {p.x + 1.5 * s, p.y - 2.2 * s, 0});
    return;
  }
  AddSymbol(c, sym.block, sym.layer, p, rotation, code);
}

// --- JJJD: boundary points of parcels joined within a tolerance ------------

void Jjjd(CommandContext& c) {
  std::string how = c.GetKeyword("选择方式 [1-全图/2-选择] <1>: ", {"1", "2"}, "1");
  double tol = c.GetNumber("节点容差 <0.01>: ", 0.01).value_or(0.01);
  std::vector<Entity*> all = how == "2" ? Live(c, c.SelectObjects()) : [&] {
    std::vector<Entity*> v;
    for (Entity& e : c.db().modelSpace()) v.push_back(&e);
    return v;
  }();
  std::vector<LwPolyline*> parcels;
  for (Entity* e : all)
    if (e->type() == EntityType::LwPolyline) parcels.push_back(static_cast<LwPolyline*>(e));
  // Each vertex within the tolerance of a vertex met earlier takes that
  // vertex's position, so neighbouring parcels share their boundary points.
  std::vector<Point2> seen;
  int moved = 0;
  for (LwPolyline* pl : parcels) {
    bool changed = false;
    for (Point2& v : pl->points) {
      auto near =
          std::find_if(seen.begin(), seen.end(), [&](Point2 s) { return std::hypot(s.x - v.x, s.y - v.y) <= tol; });
      if (near == seen.end()) {
        seen.push_back(v);
      } else if (!(*near == v)) {
        if (!changed) c.Changing(*pl);
        v = *near;
        changed = true;
        ++moved;
      }
    }
    if (changed) c.db().touch(*pl);
  }
  std::vector<Handle> sel;
  for (Entity* e : all) sel.push_back(e->handle);
  if (!sel.empty()) c.doc().previousSelection = sel;
  c.Print("共检查 " + std::to_string(parcels.size()) + " 个宗地，修正 " + std::to_string(moved) + " 个界址点。");
}

}  // namespace

void RegisterCassCommands(CommandRegistry& r) {
  r.Add({"MSSX"}, Mssx);
  r.Add({"BMTOBM"}, Bmtobm);
  r.Add({"CASSHUANJING"}, CassHuanjing);
  r.Add({"TKTOTK"}, TkToTk);
  r.Add({"CETOCE"}, Cetoce);
  r.Add({"LINKSJX1"}, LinkSjx1);
  r.Add({"ZHKZD"}, Zhkzd);
  r.Add({"EXPLODEGCD"}, ExplodeGcd);
  r.Add({"DD"}, Dd);
  r.Add({"JJJD"}, Jjjd);
}

}  // namespace dravik::cad
