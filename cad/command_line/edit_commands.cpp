// Commands that change selected entities in place: CHANGE, MOVE, ERASE,
// DRAWORDER, MATCHPROP, and PAN, which changes only the view.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cad/command_line/host_commands.h"
#include "cad/db/entities.h"
#include "cad/geom/transform.h"

namespace dravik::cad {

namespace {

// Sets the z of an entity's points (its elevation), as CHANGE E does.
void SetElevation(Entity& e, double z) {
  // Each cast relies on type() naming the real class. There is no default: the types left alone
  // are listed at the end, so a compiler that checks enum switches can report a new type.
  switch (e.type()) {
    case EntityType::Line: {
      auto& l = static_cast<Line&>(e);
      // Both ends get the same z, so a sloping line becomes level.
      l.start.z = l.end.z = z;
      break;
    }
    case EntityType::Circle:
      static_cast<Circle&>(e).center.z = z;
      break;
    case EntityType::Arc:
      static_cast<Arc&>(e).center.z = z;
      break;
    case EntityType::Point:
      static_cast<PointEntity&>(e).location.z = z;
      break;
    case EntityType::Text:
    case EntityType::Attrib: {
      // An attribute is handled as the Text it derives from. Both of its points move, or the
      // insertion and the alignment point would lie at different heights.
      auto& t = static_cast<Text&>(e);
      t.insertion.z = t.alignPoint.z = z;
      break;
    }
    case EntityType::Insert:
      static_cast<Insert&>(e).insertion.z = z;
      break;
    case EntityType::LwPolyline:
      static_cast<LwPolyline&>(e).elevation = z;
      break;
    case EntityType::Polyline: {
      auto& p = static_cast<Polyline&>(e);
      // A 2D polyline holds its height twice, as elevation and in each vertex, and the two must
      // agree. A 3D one keeps its separate vertex heights.
      if (p.is2d()) {
        p.elevation = z;
        for (auto& v : p.vertices) v.location.z = z;
      }
      break;
    }
    case EntityType::Solid:
      for (auto& corner : static_cast<Solid&>(e).corners) corner.z = z;
      break;
    case EntityType::Hatch:
      static_cast<Hatch&>(e).elevation = z;
      break;
    case EntityType::Image:
    case EntityType::Wipeout:
    case EntityType::Region:
    case EntityType::Other:
      break;
  }
}

// A lineweight typed in millimetres, or ByLayer (also Enter), ByBlock or
// Default.  A width the format lacks takes the nearest weight it has, as
// the CAD rounds a typed lineweight; one beyond them all is refused and
// asked again.
std::int16_t AskLineweight(CommandContext& c) {
  Request r;
  r.prompt = "输入新线宽 [随层(L)/随块(B)/默认(D)] <随层>: ";
  r.number = true;
  r.keywords = {"byLayer", "byBlock", "Default"};
  // Only a refused number goes round again; Enter and the keywords return at once.
  for (;;) {
    Reply a = c.Ask(r);
    if (a.kind != Reply::Kind::Number)
      return a.kind != Reply::Kind::Keyword ? kLineweightByLayer
             : a.text == "byBlock"          ? kLineweightByBlock
             : a.text == "Default"          ? kLineweightDefault
                                            : kLineweightByLayer;
    // The result is in hundredths of a millimetre: 0.33 becomes 35, and 0.325, halfway between 30
    // and 35, also becomes 35. Both 2.5 and -0.3 are refused.
    if (std::optional<std::int16_t> lw = NearestLineweight(a.number)) return *lw;
    c.Print("线宽无效，须在 0 到 2.11 毫米之间。");
  }
}

void ChangeCommand(CommandContext& c) {
  std::vector<Handle> sel = c.SelectObjects();
  if (sel.empty()) return;
  std::string opt = c.GetKeyword("指定修改点或 [特性(P)]: ", {"Properties"}, "");
  // Only the property branch is carried out. Enter leaves without a word, any other answer with a
  // message.
  if (opt != "Properties") {
    if (!opt.empty()) c.Print("该选项不可用。");
    return;
  }
  // Worked out once and used for every property that follows. Entities on locked layers are
  // dropped here, yet the loop runs even with no targets, so the rest of a sent string still meets
  // the questions it answers.
  auto targets = Editable(c, sel);
  Drawing& db = c.db();
  // The capitals are the short forms: LA, LT and LW need two letters to be told apart, while
  // ltScale is reached by S.
  const Keywords props = {"Color", "Elev", "LAyer", "LType", "ltScale", "LWeight", "Thickness"};
  for (;;) {
    std::string p =
        c.GetKeyword("输入要更改的特性 [颜色(C)/标高(E)/图层(LA)/线型(LT)/线型比例(S)/线宽(LW)/厚度(T)]: ", props, "");
    // Enter here is the way out of the loop. A value refused further down comes back to this
    // question instead of ending the command.
    if (p.empty()) return;
    if (p == "LAyer") {
      std::string name = c.GetText("输入新图层名 <" + db.header().getString("$CLAYER", "0") + ">: ", true);
      // The prompt shows the current layer, but Enter changes nothing.
      if (name.empty()) continue;
      if (!ValidLayerName(name)) {
        c.Print("图层名无效。");
        continue;
      }
      // A layer the drawing lacks is made, as the commands that hand
      // entities over to a standard layer expect it to exist afterwards.
      const Layer& l = db.addLayer(name);
      for (Entity* e : targets) {
        c.Changing(*e);
        // The name is taken from the layer record, not from the typed text, so both are spelled
        // alike.
        e->layer = l.name;
        db.touch(*e);
      }
    } else if (p == "Elev" || p == "Thickness" || p == "ltScale") {
      auto v = c.GetNumber(p == "Elev"        ? "指定新标高 <0>: "
                           : p == "Thickness" ? "指定新厚度 <0>: "
                                              : "指定新线型比例 <1>: ",
                           std::nullopt);
      // Without a number the entities stay as they are and the property question returns.
      if (!v) continue;
      for (Entity* e : targets) {
        c.Changing(*e);
        if (p == "Elev")
          SetElevation(*e, *v);
        else if (p == "Thickness") {
          // Types that have no thickness are passed over.
          if (e->hasThickness()) e->thickness = *v;
        } else
          e->linetypeScale = *v;
        db.touch(*e);
      }
    } else if (p == "Color") {
      Request r;
      r.prompt = "输入新颜色 [随层(L)/随块(B)] <随层>: ";
      r.number = r.integer = true;
      // Shortened as the prompt shows them: L for 随层, B for 随块.
      r.keywords = {"byLayer", "byBlock"};
      Reply a = c.Ask(r);
      // Any reply that is neither a number nor byBlock, Enter included, means ByLayer.
      int color = a.kind == Reply::Kind::Number                             ? static_cast<int>(a.number)
                  : (a.kind == Reply::Kind::Keyword && a.text == "byBlock") ? kColorByBlock
                                                                            : kColorByLayer;
      // The ends of the range are the two special values, 0 for ByBlock and 256 for ByLayer, so
      // they may be typed as numbers too; 300 is refused.
      if (color < 0 || color > 256) {
        c.Print("颜色号无效。");
        continue;
      }
      for (Entity* e : targets) {
        c.Changing(*e);
        e->setColor(static_cast<std::int16_t>(color));
      }
    } else if (p == "LType") {
      std::string lt = c.GetText("输入新线型名 <ByLayer>: ", true);
      if (lt.empty()) lt = "ByLayer";
      // Unlike a layer, a linetype is not made when absent. ByLayer, the Enter answer, is looked
      // up like any other name.
      const Linetype* rec = db.linetypes().find(lt);
      if (!rec) {
        c.Print("找不到线型“" + lt + "”。");
        continue;
      }
      for (Entity* e : targets) {
        c.Changing(*e);
        e->linetype = rec->name;
      }
    } else {
      // Only LWeight is left of the names offered. It is asked once, before the loop, so all
      // targets share one answer.
      const std::int16_t lw = AskLineweight(c);
      for (Entity* e : targets) {
        c.Changing(*e);
        e->lineweight = lw;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// MOVE, ERASE, DRAWORDER, MATCHPROP, PAN
// ---------------------------------------------------------------------------

void MoveCommand(CommandContext& c) {
  std::vector<Handle> sel = c.SelectObjects();
  if (sel.empty()) return;
  Request r;
  r.prompt = "指定基点或 [位移(D)] <位移>: ";
  r.point = true;
  r.keywords = {"Displacement"};
  r.allowEnter = true;
  Reply base = c.Ask(r);
  Point3 from{}, to{};
  if (base.kind == Reply::Kind::Point) {
    from = base.point;
    auto second = c.GetPoint("指定第二个点或 <使用第一个点作为位移>: ", true);
    // The first point becomes the displacement by doubling it: (2,3) moves from (2,3) to (4,6), a
    // shift of (2,3).
    to = second ? *second : Point3{from.x * 2, from.y * 2, from.z * 2};
  } else {
    // from stays at the origin, so the point given is the shift itself; Enter gives a shift of
    // zero.
    auto d = c.GetPoint("指定位移 <0,0,0>: ", true);
    to = d.value_or(Point3{});
  }
  for (Entity* e : Editable(c, sel)) {
    c.Changing(*e);
    move(*e, from, to);
    c.db().touch(*e);
  }
}

void EraseCommand(CommandContext& c) {
  // Editable leaves out entities on locked layers, so these survive the command.
  for (Entity* e : Editable(c, c.SelectObjects())) c.Erase(*e);
}

void DrawOrderCommand(CommandContext& c) {
  std::vector<Handle> sel = c.SelectObjects();
  if (sel.empty()) return;
  std::string opt = c.GetKeyword(
      "输入对象排序选项 [对象上(A)/对象下(U)/最前(F)/最后(B)] <最后>: ", {"Above", "Under", "Front", "Back"}, "Back");
  if (opt == "Above" || opt == "Under") c.SelectObjects("选择参照对象: ");
  if (opt == "Front" || opt == "Above")
    c.db().bringToFront(sel);
  else
    c.db().sendToBack(sel);
}

void MatchPropCommand(CommandContext& c) {
  auto src = c.PickEntity("选择源对象: ");
  if (!src) return;
  Entity* s = c.db().entityByHandle(*src);
  if (!s) return;
  c.Print("当前活动设置: 颜色 图层 线型 线型比例 线宽 透明度 厚度 打印样式 文字 材质 阴影显示");
  // Every property of the common part but visibility: a hidden object
  // stays hidden, a shown one shown.
  CommonProperties props = s->commonProperties();
  for (Entity* e : Editable(c, c.SelectObjects("选择目标对象: "))) {
    // The source may be part of the target selection; it has nothing to take from itself.
    if (e == s) continue;
    c.Changing(*e);
    // The one copy of the properties serves all targets, so the flag must be set afresh from each
    // before it is applied. The layer is copied too, so a target can change layers.
    props.invisible = e->invisible;
    e->setCommonProperties(props);
    auto* ts = dynamic_cast<const Text*>(s);
    // Text settings pass only when source and target are both text; other pairs get the common
    // properties alone.
    if (auto* te = dynamic_cast<Text*>(e); te && ts) {
      te->style = ts->style;
      te->height = ts->height;
      te->widthFactor = ts->widthFactor;
      te->oblique = ts->oblique;
    }
    c.db().touch(*e);
  }
}

void PanCommand(CommandContext& c) {
  c.Print("按 Esc 或 Enter 键退出，或单击右键显示快捷菜单。");
  for (;;) {
    // Points are taken in pairs, and Enter at either ends the command; a first point without a
    // second has no effect.
    auto a = c.GetPoint("", true);
    if (!a) return;
    auto b = c.GetPoint("", true);
    if (!b) return;
    // The centre moves against the drag, so the drawing seems to follow it: from (0,0) to (10,5),
    // a centre of (100,100) becomes (90,95).
    c.doc().viewCenter = {c.doc().viewCenter.x - (b->x - a->x), c.doc().viewCenter.y - (b->y - a->y)};
  }
}

}  // namespace

void RegisterEditCommands(CommandRegistry& r) {
  r.Add({"CHANGE"}, ChangeCommand);
  r.Add({"MOVE"}, MoveCommand);
  r.Add({"ERASE"}, EraseCommand);
  r.Add({"DRAWORDER"}, DrawOrderCommand);
  r.Add({"MATCHPROP"}, MatchPropCommand);
  r.Add({"PAN", "P"}, PanCommand);
}

}  // namespace dravik::cad
