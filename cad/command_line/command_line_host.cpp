// The host's own commands on the command line, as the commands of the
// system send them (see docs/command-line.md for each command's prompts
// and answers).  Prompts follow the Chinese wording of the CAD.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "cad/command_line/command_line.h"
#include "cad/host/host_selection.h"
#include "cad/dxf/dxf_io.h"
#include "cad/db/entities.h"
#include "cad/host/host_geometry.h"
#include "cad/host/host_wcmatch.h"
#include "cad/dxf/text_codec.h"
#include "cad/geom/transform.h"
#include "shell/host/error.h"

namespace dravik::cad {

namespace {

using Keywords = std::vector<std::string>;

// An entity whose layer has no record in the table counts as unlocked.
bool LayerLocked(const Drawing& db, const Entity& e) {
  const Layer* l = db.layers().find(e.layer);
  return l && l->locked();
}

// The selected entities that a command may change: those on locked layers
// are left out and counted as the CAD counts them.
std::vector<Entity*> Editable(CommandContext& c, const std::vector<Handle>& sel) {
  // The selection order is kept; BooleanCommand relies on it, as the first region left becomes the
  // target. A handle that no longer resolves is dropped without being counted.
  std::vector<Entity*> out;
  int locked = 0;
  for (Handle h : sel)
    if (Entity* e = c.db().entityByHandle(h)) {
      if (LayerLocked(c.db(), *e)) ++locked;
      else out.push_back(e);
    }
  if (locked) c.Print(std::to_string(locked) + " 个在锁定的图层上。");
  return out;
}

// Layer names typed as a list: comma-separated, each a wildcard pattern.
std::vector<Layer*> LayersMatching(Drawing& db, const std::string& list) {
  // The list goes to WcMatch whole, commas included. The pointers belong to the drawing's layer
  // table; an empty result means that nothing matched, and the callers decide whether to report
  // it.
  std::vector<Layer*> out;
  for (const auto& l : db.layers())
    if (WcMatch(l->name.str(), list, true)) out.push_back(l.get());
  return out;
}

bool ValidLayerName(const std::string& name) {
  // The comma separates names in a list, and "*" and "?" are pattern characters in LayersMatching,
  // so a name holding one could not be addressed on its own afterwards. Blanks are accepted. The
  // empty name is refused as well; New tells it apart to pass over it in silence.
  return !name.empty() && name.find_first_of("<>/\\\":;?*|,=`") == std::string::npos;
}

// ---------------------------------------------------------------------------
// -LAYER
// ---------------------------------------------------------------------------

void LayerCommand(CommandContext& c) {
  // The capitals are the accepted short forms, so "LO" means LOck while "L" is left to Ltype, and
  // "A" means stAte. A reply carries the keyword as spelled here, so the comparisons below must
  // use the same spelling.
  const Keywords options = {"?",      "Make", "Set",  "New",    "ON",     "OFF",   "Color", "Ltype",
                            "LWeight", "Plot", "Freeze", "Thaw", "LOck", "Unlock", "stAte"};
  Drawing& db = c.db();
  // Read afresh at each use, so a prompt that follows Make or Set in the same run shows the new
  // current layer.
  auto current = [&] { return db.header().getString("$CLAYER", "0"); };
  // Options are taken in turn until an Enter gives the empty default. A refused answer goes back
  // to the option prompt and does not end the command.
  for (;;) {
    std::string opt = c.GetKeyword(
        "输入选项 [?/生成(M)/设置(S)/新建(N)/开(ON)/关(OFF)/颜色(C)/线型(L)/线宽(LW)/打印(P)/冻结(F)/解冻(T)/锁定(LO)/解锁(U)/状态(A)]: ",
        options, "");
    if (opt.empty()) return;
    if (opt == "Make") {
      std::string name = c.GetText("输入要置为当前的新图层名 <" + current() + ">: ", true);
      if (name.empty()) continue;
      if (!ValidLayerName(name)) {
        c.Print("图层名无效。");
        continue;
      }
      Layer& l = db.addLayer(name);
      // The new current layer is turned on and thawed, also when it existed before, so that what
      // is drawn next can be seen. A lock on it is left as it was.
      l.off = false;
      l.setFrozen(false);
      db.setVariable("CLAYER", VarValue(l.name.str()));
    } else if (opt == "Set") {
      std::string name = c.GetText("输入要置为当前的图层名或 <选择对象>: ", true);
      if (name.empty()) continue;
      // Set makes no layer, unlike Make: the name must exist. Refusing a frozen one here, refusing
      // to freeze the current one under Freeze and thawing in Make together keep this command from
      // leaving the current layer frozen.
      Layer* l = db.layers().find(name);
      if (!l) c.Print("找不到图层“" + name + "”。");
      else if (l->frozen()) c.Print("不能将冻结图层置为当前。");
      else db.setVariable("CLAYER", VarValue(l->name.str()));
    } else if (opt == "New") {
      std::string list = c.GetText("输入新图层的名称列表: ", true);
      std::stringstream ss(list);
      // "A,,B" gives an empty piece in the middle, which is passed over without a message. Blanks
      // are not trimmed: from "A, B" the second name handed on is " B" with its blank.
      for (std::string name; std::getline(ss, name, ',');)
        if (ValidLayerName(name)) db.addLayer(name);
        else if (!name.empty()) c.Print("图层名无效: " + name);
    } else if (opt == "ON" || opt == "OFF" || opt == "Freeze" || opt == "Thaw" || opt == "LOck" || opt == "Unlock") {
      const std::string what = opt == "ON" ? "打开" : opt == "OFF" ? "关闭" : opt == "Freeze" ? "冻结"
                               : opt == "Thaw" ? "解冻" : opt == "LOck" ? "锁定" : "解锁";
      std::string list = c.GetText("输入要" + what + "的图层名列表: ", true);
      // The pattern is resolved once, before a layer is altered. An empty list matches nothing
      // worth reporting, so the message is kept for a list that was really typed.
      auto layers = LayersMatching(db, list);
      if (layers.empty() && !list.empty()) c.Print("找不到匹配的图层“" + list + "”。");
      for (Layer* l : layers) {
        // Layer names compare without regard to case, so $CLAYER may be spelled differently from
        // the record.
        const bool isCurrent = l->name.sameNoCase(current());
        if (opt == "ON") l->off = false;
        else if (opt == "OFF") {
          if (isCurrent) {
            // Asked when the list reaches the current layer, so a string that turns off "*" has to
            // carry one more answer at that point. Any answer but Yes skips this layer and goes on
            // with the rest.
            std::string yes = c.GetKeyword("真的要关闭当前图层“" + l->name.str() + "”吗? <N> ", {"Yes", "No"}, "No");
            if (yes != "Yes") continue;
          }
          l->off = true;
        } else if (opt == "Freeze") {
          if (isCurrent) c.Print("不能冻结当前图层。");
          else l->setFrozen(true);
        } else if (opt == "Thaw") l->setFrozen(false);
        else if (opt == "LOck") l->setLocked(true);
        else l->setLocked(false);
      }
    } else if (opt == "Color") {
      Request r;
      r.prompt = "输入颜色名或编号 (1-255): ";
      // No keywords are offered and Enter asks again, so a number is expected here. 0 and 256 fall
      // outside the range: CHANGE takes them for entities, where a colour can be by block or by
      // layer.
      r.number = r.integer = true;
      r.allowEnter = false;
      Reply a = c.Ask(r);
      if (a.number < 1 || a.number > 255) {
        c.Print("颜色号无效。");
        continue;
      }
      std::string list = c.GetText("输入颜色为 " + std::to_string(static_cast<int>(a.number)) + " 的图层名列表 <" + current() + ">: ", true);
      if (list.empty()) list = current();
      for (Layer* l : LayersMatching(db, list)) l->color = static_cast<std::int16_t>(a.number);
    } else if (opt == "Ltype") {
      std::string lt = c.GetText("输入已加载的线型名或 [?] <Continuous>: ", true);
      if (lt.empty()) lt = "Continuous";
      // The record is looked up before the layers are asked for, and its own name is stored below,
      // so layers carry the table's spelling and not the typed one.
      Linetype* rec = db.linetypes().find(lt);
      if (!rec) {
        c.Print("找不到线型“" + lt + "”。");
        continue;
      }
      std::string list = c.GetText("输入使用线型 " + rec->name.str() + " 的图层名列表 <" + current() + ">: ", true);
      if (list.empty()) list = current();
      for (Layer* l : LayersMatching(db, list)) l->linetype = rec->name;
    } else if (opt == "?") {
      for (const auto& l : db.layers())
        c.Print(l->name.str() + (l->off ? "  关" : "  开") + (l->frozen() ? "  冻结" : "") + (l->locked() ? "  锁定" : "") +
                "  " + std::to_string(l->color) + "  " + l->linetype.str());
    } else {
      // LWeight, Plot and stAte end here: they are in the keyword list, so they are recognised and
      // answered with this message, and the loop goes on.
      c.Print("该选项不可用。");
    }
  }
}

// ---------------------------------------------------------------------------
// CHANGE
// ---------------------------------------------------------------------------

// Sets the z of an entity's points (its elevation), as CHANGE E does.
void SetElevation(Entity& e, double z) {
  // Types without a case keep their place, and the caller gets no sign of it. ChangeCommand
  // records the undo copy before calling and touches the entity after.
  switch (e.type()) {
    case EntityType::Line: {
      auto& l = static_cast<Line&>(e);
      // Both ends get the same z, so a sloping line becomes level.
      l.start.z = l.end.z = z;
      break;
    }
    case EntityType::Circle: static_cast<Circle&>(e).center.z = z; break;
    case EntityType::Arc: static_cast<Arc&>(e).center.z = z; break;
    case EntityType::Point: static_cast<PointEntity&>(e).location.z = z; break;
    case EntityType::Text:
    case EntityType::Attrib: {
      auto& t = static_cast<Text&>(e);
      // Text has two positions, insertion and alignment, which must stay at the same height.
      t.insertion.z = t.alignPoint.z = z;
      break;
    }
    case EntityType::Insert: static_cast<Insert&>(e).insertion.z = z; break;
    case EntityType::LwPolyline: static_cast<LwPolyline&>(e).elevation = z; break;
    case EntityType::Polyline: {
      auto& p = static_cast<Polyline&>(e);
      // A 3-D polyline keeps the heights of its vertices. In a 2-D one the elevation is stored
      // both on the polyline and in each vertex, so both are set; ToHeavy builds its vertices by
      // the same rule.
      if (p.is2d()) {
        p.elevation = z;
        for (auto& v : p.vertices) v.location.z = z;
      }
      break;
    }
    case EntityType::Solid:
      for (auto& corner : static_cast<Solid&>(e).corners) corner.z = z;
      break;
    case EntityType::Hatch: static_cast<Hatch&>(e).elevation = z; break;
    default: break;
  }
}

void ChangeCommand(CommandContext& c) {
  // Works as select, then Properties, then a loop over property and value. A point or a plain
  // Enter at the second prompt ends it with nothing changed.
  std::vector<Handle> sel = c.SelectObjects();
  if (sel.empty()) return;
  std::string opt = c.GetKeyword("指定修改点或 [特性(P)]: ", {"Properties"}, "");
  if (opt != "Properties") {
    if (!opt.empty()) c.Print("该选项不可用。");
    return;
  }
  // Filtered once ahead of the loop, so the count of locked entities is printed a single time.
  // Entities that LAyer moves to a locked layer stay in the list and still take the properties
  // given after it in the same run.
  auto targets = Editable(c, sel);
  Drawing& db = c.db();
  // "ltScale" is shortened to S, as the prompt shows, which keeps it apart from LT for LType; LA,
  // LT and LW tell the three others beginning with L apart.
  const Keywords props = {"Color", "Elev", "LAyer", "LType", "ltScale", "LWeight", "Thickness"};
  for (;;) {
    std::string p = c.GetKeyword("输入要更改的特性 [颜色(C)/标高(E)/图层(LA)/线型(LT)/线型比例(S)/线宽(LW)/厚度(T)]: ",
                                 props, "");
    if (p.empty()) return;
    if (p == "LAyer") {
      std::string name = c.GetText("输入新图层名 <" + db.header().getString("$CLAYER", "0") + ">: ", true);
      if (name.empty()) continue;
      if (!ValidLayerName(name)) {
        c.Print("图层名无效。");
        continue;
      }
      // A layer the drawing lacks is made, as the commands that hand
      // entities over to a standard layer expect it to exist afterwards.
      Layer& l = db.addLayer(name);
      for (Entity* e : targets) {
        // The undo copy has to be taken before the assignment. Taken after it, UndoOne would put
        // the new value back in place of the old one.
        c.Changing(*e);
        e->layer = l.name;
        db.touch(*e);
      }
    } else if (p == "Elev" || p == "Thickness" || p == "ltScale") {
      auto v = c.GetNumber(p == "Elev" ? "指定新标高 <0>: " : p == "Thickness" ? "指定新厚度 <0>: " : "指定新线型比例 <1>: ",
                           std::nullopt);
      if (!v) continue;
      for (Entity* e : targets) {
        c.Changing(*e);
        if (p == "Elev") SetElevation(*e, *v);
        else if (p == "Thickness") {
          // Entities that have no thickness are passed over. They were still recorded for undo
          // above.
          if (e->hasThickness()) e->thickness = *v;
        } else e->linetypeScale = *v;
        db.touch(*e);
      }
    } else if (p == "Color") {
      Request r;
      r.prompt = "输入新颜色 [随层(L)/随块(B)] <随层>: ";
      r.number = r.integer = true;
      r.keywords = {"Bylayer", "Byblock"};
      Reply a = c.Ask(r);
      // A number stands as typed and Byblock gives its own code; whatever remains, Enter included,
      // means by layer, as the prompt's default says.
      int color = a.kind == Reply::Kind::Number ? static_cast<int>(a.number)
                  : (a.kind == Reply::Kind::Keyword && a.text == "Byblock") ? kColorByBlock
                                                                             : kColorByLayer;
      // Wider than the layer's range in -LAYER: 0 to 256 lets the by-block and by-layer codes
      // through along with the 255 colours.
      if (color < 0 || color > 256) {
        c.Print("颜色号无效。");
        continue;
      }
      for (Entity* e : targets) {
        c.Changing(*e);
        e->color = static_cast<std::int16_t>(color);
      }
    } else if (p == "LType") {
      std::string lt = c.GetText("输入新线型名 <ByLayer>: ", true);
      if (lt.empty()) lt = "ByLayer";
      // ByLayer, the default for Enter, is looked up like other names, so it must have a record in
      // the linetype table.
      Linetype* rec = db.linetypes().find(lt);
      if (!rec) {
        c.Print("找不到线型“" + lt + "”。");
        continue;
      }
      for (Entity* e : targets) {
        c.Changing(*e);
        e->linetype = rec->name;
      }
    } else {
      // LWeight is the one property left for this branch. The default of -1 makes Enter mean by
      // layer, as does any negative number; it also means that v holds a value when it is read
      // below.
      auto v = c.GetNumber("输入新线宽 <ByLayer>: ", -1.0);
      for (Entity* e : targets) {
        c.Changing(*e);
        // Stored in hundredths: 0.25 becomes 25. Rounding is needed because a product such as 0.29
        // * 100 can come out just under 29, and the cast alone would cut it to 28.
        e->lineweight = static_cast<std::int16_t>(*v < 0 ? kLineweightByLayer : std::lround(*v * 100));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// MOVE, ERASE, DRAWORDER, MATCHPROP, PAN
// ---------------------------------------------------------------------------

void MoveCommand(CommandContext& c) {
  // Both ways of giving the shift end in a pair of points, from and to, and move applies the
  // difference between them.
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
    // Enter takes the first point as the shift itself. Doubling it makes the difference equal to
    // it: 10,5 gives from 10,5 to 20,10, a move by 10,5.
    to = second ? *second : Point3{from.x * 2, from.y * 2, from.z * 2};
  } else {
    // Reached by the Displacement keyword and by Enter. from stays at the origin, so the point
    // typed is the shift; a second Enter gives 0,0,0 and the entities stay where they are.
    auto d = c.GetPoint("指定位移 <0,0,0>: ", true);
    to = d.value_or(Point3{});
  }
  // Locked entities are sorted out after the points are known, so their count is printed at the
  // end of the dialogue.
  for (Entity* e : Editable(c, sel)) {
    c.Changing(*e);
    move(*e, from, to);
    c.db().touch(*e);
  }
}

void EraseCommand(CommandContext& c) {
  // Erasing goes through the context and not straight to the drawing, so that UNDO can bring the
  // entities back with their handles.
  for (Entity* e : Editable(c, c.SelectObjects())) c.Erase(*e);
}

void DrawOrderCommand(CommandContext& c) {
  // The selection is used as it is, without Editable, so entities on locked layers are reordered
  // too.
  std::vector<Handle> sel = c.SelectObjects();
  if (sel.empty()) return;
  std::string opt = c.GetKeyword("输入对象排序选项 [对象上(A)/对象下(U)/最前(F)/最后(B)] <最后>: ",
                                 {"Above", "Under", "Front", "Back"}, "Back");
  if (opt == "Above" || opt == "Under") c.SelectObjects("选择参照对象: ");
  if (opt == "Front" || opt == "Above") c.db().bringToFront(sel);
  else c.db().sendToBack(sel);
}

void MatchPropCommand(CommandContext& c) {
  // The source may lie on a locked layer, as it is only read; the targets go through Editable.
  auto src = c.PickEntity("选择源对象: ");
  if (!src) return;
  Entity* s = c.db().entityByHandle(*src);
  if (!s) return;
  c.Print("当前活动设置: 颜色 图层 线型 线型比例 线宽 厚度 文字");
  for (Entity* e : Editable(c, c.SelectObjects("选择目标对象或 [设置(S)]: "))) {
    // The source may be picked again among the targets, for example by a window. It would gain
    // nothing and would only add a needless undo copy.
    if (e == s) continue;
    c.Changing(*e);
    e->layer = s->layer;
    e->color = s->color;
    e->linetype = s->linetype;
    e->linetypeScale = s->linetypeScale;
    e->lineweight = s->lineweight;
    // Copied when both sides have a thickness; otherwise the target keeps what it has.
    if (e->hasThickness() && s->hasThickness()) e->thickness = s->thickness;
    // Text settings need text on both sides. The cast goes by C++ type, so classes derived from
    // Text take part as well. The content and the position of the target are not touched.
    auto* ts = dynamic_cast<const Text*>(s);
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
    // Points are read in pairs, the place grabbed and the place it is dragged to. Enter at either
    // ends the command, and a first point without its second is dropped.
    auto a = c.GetPoint("", true);
    if (!a) return;
    auto b = c.GetPoint("", true);
    if (!b) return;
    // The centre moves against the drag so that the drawing follows it: dragging from 0,0 to 10,0
    // lowers the centre's x by 10, and what was at 0 is then seen where 10 was.
    c.doc().viewCenter = {c.doc().viewCenter.x - (b->x - a->x), c.doc().viewCenter.y - (b->y - a->y)};
  }
}

// ---------------------------------------------------------------------------
// Drawing files: -INSERT and -WBLOCK
// ---------------------------------------------------------------------------

bool NamesFile(const std::string& name) {
  // A separator or a colon settles it. Without one the ending decides, in either case, and must
  // have something before it: ".dwg" alone is taken as a block name.
  if (name.find_first_of("/\\:") != std::string::npos) return true;
  std::string upper = upperAscii(name);
  return upper.size() > 4 && (upper.ends_with(".DWG") || upper.ends_with(".DXF"));
}

std::string BlockNameOfFile(const std::string& path) {
  std::string p = path;
  // Both separators are accepted by turning one into the other. Just the last extension is cut, so
  // "C:\maps\well.v2.dwg" gives "well.v2"; a name without a dot is returned whole.
  std::replace(p.begin(), p.end(), '\\', '/');
  std::string base = p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
  std::size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

void InsertCommand(CommandContext& c) {
  Drawing& db = c.db();
  // The answer ends at a blank, so a file name containing blanks has to be sent in double quotes.
  std::string name = c.GetText("输入块名或 [?]: ", false);
  if (name.empty()) return;
  // A leading "*" asks for the entities themselves in place of a reference. It is removed before
  // the name is tested, so it works for blocks and files alike.
  const bool exploded = name[0] == '*';
  if (exploded) name.erase(0, 1);
  // After the lookup exactly one of file and block is set, or the command has returned. The code
  // below chooses its way by testing file.
  std::unique_ptr<Drawing> file;
  BlockDef* block = nullptr;
  if (NamesFile(name)) {
    std::filesystem::path native = c.NativePath(name);
    try {
      file = readDxfFile(native.string());
    } catch (const std::exception&) {
      c.Print("找不到文件“" + name + "”，或者文件不是有效的图形文件。");
      return;
    }
  } else {
    block = BlockOrBlockFile(c.session(), c.doc(), name);
    if (!block) {
      c.Print("找不到块或文件“" + name + "”。");
      return;
    }
  }
  // A file brings its own insertion base in $INSBASE. If that variable does not hold a point, the
  // origin is used.
  Point3 base = file ? [&] {
    VarValue v = file->header().get("$INSBASE");
    if (auto* p = std::get_if<Point3>(&v)) return *p;
    return Point3{};
  }() : block->base;

  // Enter is not accepted here, so at holds a point wherever it is read further down.
  auto at = c.GetPoint("指定插入点: ");
  double xs = 1, ys = 1, rot = 0;
  if (exploded) {
    // An exploded insert asks for a single factor, because the transformation built below scales
    // evenly. A reference asks for two, and Y falls back to the X just given.
    xs = ys = c.GetNumber("指定比例因子 <1>: ", 1.0).value_or(1);
  } else {
    xs = c.GetNumber("输入 X 比例因子，指定对角点，或 [角点(C)/XYZ] <1>: ", 1.0).value_or(1);
    ys = c.GetNumber("输入 Y 比例因子或 <使用 X 比例因子>: ", xs).value_or(xs);
  }
  rot = c.GetNumber("指定旋转角度 <0>: ", 0.0).value_or(0);
  // Tested after the rotation has been read, so a string's answers are used up even when the
  // factor is refused, and before the definitions of a file are merged into the drawing.
  if (xs == 0 || ys == 0) {
    c.Print("比例因子不能为零。");
    return;
  }
  if (file) {
    // Merged first, so that the definitions are in place when entities of the file are added
    // below.
    MergeDefinitions(db, *file);
    if (!exploded) {
      std::string bname = BlockNameOfFile(name);
      // A block that already has the file's name is used as it stands and the file's entities are
      // not added to it. Inserting "well.dwg" again therefore places the definition made the first
      // time.
      block = db.blocks().find(bname);
      if (!block) {
        // The file becomes a block definition of its name.
        block = &db.addBlock(bname, base);
        for (const Entity& e : file->modelSpace()) db.addToBlock(*block, e.clone());
      }
    }
  }
  if (!exploded) {
    // block is set by now on both routes: found by name, or made from the file just above.
    auto ins = std::make_unique<Insert>();
    db.applyCurrentProperties(*ins);
    ins->blockName = block->name;
    ins->insertion = *at;
    ins->xScale = xs;
    ins->yScale = ys;
    // No Z factor is asked for; it follows X.
    ins->zScale = xs;
    ins->rotation = rot;
    c.Add(std::move(ins));
    return;
  }
  // An exploded insert: the entities themselves, placed by the same
  // transformation a reference would apply.
  Affine2 m = Affine2::translation(base, Point3{0, 0, 0})
                  .then(Affine2::scalingAbout({0, 0, 0}, xs))
                  .then(Affine2::rotationAbout({0, 0, 0}, degToRad(rot)))
                  .then(Affine2::translation({0, 0, 0}, *at));
  // The source is cloned and stays as it is; the copy is put in model space. With base 10,0,
  // factor 2, angle 90 and insertion point 100,100, the point 13,0 goes to 3,0, then 6,0, then 0,6
  // and ends at 100,106. Scaling or turning before the base is at the origin would shift the
  // result.
  auto place = [&](const Entity& src) {
    std::unique_ptr<Entity> e = src.clone();
    e->paperSpace = false;
    transform(*e, m);
    c.Add(std::move(e));
  };
  if (file)
    for (const Entity& e : file->modelSpace()) place(e);
  else
    for (const auto& e : block->entities)
      if (!e->erased()) place(*e);
}

void WblockCommand(CommandContext& c) {
  Drawing& db = c.db();
  // The route depends on the second name: "*" writes the whole drawing, "=" the block named like
  // the file, another name that block, and Enter a base point with selected objects.
  std::string path = c.GetText("输入文件名: ", false);
  if (path.empty()) return;
  std::filesystem::path native = c.NativePath(path);
  if (std::filesystem::exists(native)) {
    // Asked only if the file exists, so the number of answers a string needs depends on what is on
    // the disk. Enter means No.
    std::string yes = c.GetKeyword("“" + path + "”已存在。是否替换? [是(Y)/否(N)] <N>: ", {"Yes", "No"}, "No");
    if (yes != "Yes") return;
  }
  std::string which = c.GetText("输入现有块名或 [= (块=输出文件)/* (整个图形)] <定义新图形>: ", false);
  std::unique_ptr<Drawing> out;
  // Filled by the selection route alone, so blocks and whole drawings are written without taking
  // anything out of this one. Entities on locked layers are written too but stay in the drawing.
  std::vector<Entity*> written;
  if (which == "*") {
    // Writing to a string and reading it back gives a separate copy of the whole drawing.
    out = readDxfString(writeDxfString(db));
  } else if (!which.empty()) {
    BlockDef* b = db.blocks().find(which == "=" ? BlockNameOfFile(path) : which);
    // Layouts are stored among the blocks as well, but count as not found here.
    if (!b || b->isLayout()) {
      c.Print("找不到块“" + which + "”。");
      return;
    }
    // The empty selection gives a drawing without picked entities; the live ones of the block are
    // cloned into it next, with the block's base as its base point.
    out = ExtractDrawing(db, {}, b->base);
    for (const auto& e : b->entities)
      if (!e->erased()) out->add(e->clone());
  } else {
    auto base = c.GetPoint("指定插入基点: ");
    std::vector<Handle> sel = c.SelectObjects();
    if (sel.empty()) {
      c.Print("未选择对象。");
      return;
    }
    out = ExtractDrawing(db, sel, *base);
    for (Handle h : sel)
      if (Entity* e = db.entityByHandle(h)) written.push_back(e);
  }
  try {
    // A bare file name has no parent folder to make, and asking for an empty one would fail.
    if (native.has_parent_path()) std::filesystem::create_directories(native.parent_path());
    writeDxfFile(*out, native.string());
  } catch (const std::exception& e) {
    // Leaving here keeps the selected objects in the drawing. They are erased after the write has
    // succeeded, so a full disk or a bad path does not lose them.
    c.Print("无法写入文件“" + path + "”: " + e.what());
    return;
  }
  // Objects written to a new drawing leave this one, as -WBLOCK does; UNDO
  // brings them back.
  for (Entity* e : written)
    if (!LayerLocked(db, *e)) c.Erase(*e);
}

// ---------------------------------------------------------------------------
// Images and wipeouts
// ---------------------------------------------------------------------------

void ImageCommand(CommandContext& c) {
  std::string opt = c.GetKeyword("输入图像选项 [?/拆离(D)/重载(R)/卸载(U)/附着(A)] <附着>: ",
                                 {"?", "Detach", "Reload", "Unload", "Attach"}, "Attach");
  Drawing& db = c.db();
  if (opt == "Detach" || opt == "Reload" || opt == "Unload" || opt == "?") {
    // "?" takes the pattern "*" and asks nothing; the three other options ask for names, and Enter
    // there means none.
    std::string list = opt == "?" ? "*" : c.GetText("输入要" + std::string(opt == "Detach" ? "拆离" : opt == "Reload" ? "重载" : "卸载") + "的图像 <无>: ", true);
    if (list.empty()) return;
    int n = 0;
    for (const auto& def : db.imageDefs()) {
      if (!WcMatch(def->name.str(), list, true)) continue;
      ++n;
      if (opt == "?") c.Print(def->name.str() + "  " + def->fileName);
      else if (opt == "Unload") def->loaded = false;
      else if (opt == "Reload") def->loaded = true;
      else {
        // Collected first and erased afterwards, so that model space is not altered while it is
        // being walked. An image belongs to the definition if it carries that definition's handle.
        std::vector<Entity*> images;
        for (Entity& e : db.modelSpace())
          if (e.type() == EntityType::Image && static_cast<Image&>(e).imageDef == def->handle) images.push_back(&e);
        for (Entity* e : images) c.Erase(*e);
      }
    }
    if (n == 0) c.Print("找不到图像“" + list + "”。");
    return;
  }
  c.Print("该选项不可用。");
}

void ImageFrameCommand(CommandContext& c) {
  Request r;
  r.prompt = "输入 IMAGEFRAME 的新值 <" + std::to_string(c.doc().imageFrame) + ">: ";
  r.number = r.integer = true;
  Reply a = c.Ask(r);
  // Enter keeps the present value.
  if (a.kind != Reply::Kind::Number) return;
  if (a.number < 0 || a.number > 2) {
    c.Print("需要 0 到 2 之间的整数。");
    return;
  }
  c.doc().imageFrame = static_cast<int>(a.number);
}

// A polygon typed point after point, ended by Enter.  The first point
// typed again at the end closes it and is not kept twice.
std::vector<Point2> AskPolygon(CommandContext& c, const std::string& first, const std::string& next) {
  std::vector<Point2> pts;
  for (;;) {
    // Enter is accepted once there is a first point, so the result holds at least one. It may hold
    // fewer than three; ImageClipCommand checks that.
    auto p = c.GetPoint(pts.empty() ? first : next, !pts.empty());
    if (!p) break;
    pts.push_back(p->xy());
  }
  // A, B, C, A becomes A, B, C. A single point is left alone, since its front and back are the
  // same element.
  if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  return pts;
}

// Pixel coordinates of a drawing point on an image (clip vertices).
Point2 ToPixels(const Image& img, Point2 p) {
  // Solves d = a*u + b*v for the point's distance d from the insertion point; a and b count pixels
  // across and up. Pixel rows run downwards, hence size.y - b, and the half shifts to pixel
  // centres. With u 0.1,0, v 0,0.1, insertion 0,0 and size 100 by 50, the point 2,1 has a = 20 and
  // b = 10 and gives 19.5,39.5.
  const Point3& u = img.uVector;
  const Point3& v = img.vVector;
  double dx = p.x - img.insertion.x, dy = p.y - img.insertion.y;
  // Zero when u and v are parallel or one has no length; a and b are then set to 0, which avoids
  // dividing by it.
  double det = u.x * v.y - u.y * v.x;
  double a = det == 0 ? 0 : (dx * v.y - dy * v.x) / det;
  double b = det == 0 ? 0 : (u.x * dy - u.y * dx) / det;
  return {a - 0.5, img.size.y - b - 0.5};
}

void ImageClipCommand(CommandContext& c) {
  auto h = c.PickEntity("选择要剪裁的图像: ");
  if (!h) return;
  Entity* e = c.db().entityByHandle(*h);
  if (!e || e->type() != EntityType::Image) {
    c.Print("所选对象不是图像。");
    return;
  }
  auto& img = static_cast<Image&>(*e);
  std::string opt = c.GetKeyword("输入图像剪裁选项 [开(ON)/关(OFF)/删除(D)/新边界(N)] <新边界>: ",
                                 {"ON", "OFF", "Delete", "New"}, "New");
  // One undo copy serves all the options below, since every change to the image comes after this
  // line.
  c.Changing(img);
  if (opt == "ON" || opt == "OFF") {
    // An image without a stored boundary cannot be switched on: ON then leaves clipping off. OFF
    // keeps the vertices, so a later ON finds them again.
    img.clipping = opt == "ON" && !img.clipVertices.empty();
    return;
  }
  if (opt == "Delete") {
    img.clipping = false;
    img.clipVertices.clear();
    // This bit of displayFlags goes with having a boundary: it is cleared here and set again when
    // a new boundary is stored.
    img.displayFlags &= ~4;
    return;
  }
  if (img.clipping) {
    // Asked when clipping is on. A boundary that is switched off is replaced without a question.
    std::string yes = c.GetKeyword("是否删除旧边界? [是(Y)/否(N)] <是>: ", {"Yes", "No"}, "Yes");
    if (yes != "Yes") return;
  }
  std::string type = c.GetKeyword("输入剪裁类型 [多边形(P)/矩形(R)] <矩形>: ", {"Polygonal", "Rectangular"}, "Rectangular");
  std::vector<Point2> pts;
  if (type == "Polygonal") {
    pts = AskPolygon(c, "指定第一点: ", "指定下一点或 [放弃(U)]: ");
  } else {
    auto a = c.GetPoint("指定第一个角点: ");
    auto b = c.GetPoint("指定对角点: ");
    // The two corners are opposite and the other two are filled in, going round. All four are
    // needed because on a turned image a rectangle square to the drawing's axes is slanted in
    // pixels.
    pts = {{a->x, a->y}, {b->x, a->y}, {b->x, b->y}, {a->x, b->y}};
  }
  if (pts.size() < 3) {
    c.Print("剪裁边界至少需要三个点。");
    return;
  }
  // The old boundary is dropped after the count has been checked, so a refused outline leaves it
  // in place.
  img.clipVertices.clear();
  for (Point2 p : pts) img.clipVertices.push_back(ToPixels(img, p));
  // The stored outline ends on its first vertex, so a rectangle has five entries. WipeoutCommand
  // stores its outline the same way.
  img.clipVertices.push_back(img.clipVertices.front());
  img.clipType = 2;
  img.clipping = true;
  img.displayFlags |= 4;
  c.db().touch(img);
}

void WipeoutCommand(CommandContext& c) {
  Request r;
  r.prompt = "指定第一点或 [边框(F)/多段线(P)] <多段线>: ";
  r.point = true;
  r.keywords = {"Frames", "Polyline"};
  Reply a = c.Ask(r);
  if (a.kind == Reply::Kind::Keyword && a.text == "Frames") {
    std::string on = c.GetKeyword("输入模式 [开(ON)/关(OFF)] <" + std::string(c.doc().wipeoutFrames ? "ON" : "OFF") + ">: ",
                                  {"ON", "OFF"}, c.doc().wipeoutFrames ? "ON" : "OFF");
    // A setting of the whole document and not of one wipeout. Enter keeps it, because the default
    // is the present value.
    c.doc().wipeoutFrames = on == "ON";
    return;
  }
  std::vector<Point2> pts;
  if (a.kind == Reply::Kind::Point) {
    pts.push_back(a.point.xy());
    // The first point came with the opening answer, so this loop starts at the second; Enter ends
    // it.
    for (;;) {
      auto p = c.GetPoint("指定下一点或 [放弃(U)]: ", true);
      if (!p) break;
      pts.push_back(p->xy());
    }
  } else {
    auto h = c.PickEntity("选择闭合多段线: ");
    Entity* pl = h ? c.db().entityByHandle(*h) : nullptr;
    // Accepts a lightweight polyline with its closed flag set. An old-style polyline is refused,
    // and so is one that merely ends where it began.
    if (!pl || pl->type() != EntityType::LwPolyline || !static_cast<LwPolyline&>(*pl).closed) {
      c.Print("需要闭合的多段线。");
      return;
    }
    // Copied before the polyline may be erased below. Bulges are not taken along, so an arc
    // segment becomes its chord.
    pts = static_cast<LwPolyline&>(*pl).points;
    std::string del = c.GetKeyword("是否要删除多段线? [是(Y)/否(N)] <否>: ", {"Yes", "No"}, "No");
    if (del == "Yes") c.Erase(*pl);
  }
  if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  if (pts.size() < 3) {
    c.Print("至少需要三个点。");
    return;
  }
  // The frame is the bounding box; the outline is kept in its normalised
  // pixel frame (one pixel spans the box).
  Box box;
  for (Point2 p : pts) box.extend(p);
  double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  // Points on one horizontal or vertical line give a box without width or height, by which the
  // conversion below would divide.
  if (w <= 0 || h <= 0) {
    c.Print("边界无效。");
    return;
  }
  auto wo = std::make_unique<Image>(true);
  c.db().applyCurrentProperties(*wo);
  wo->insertion = {box.min.x, box.min.y, 0};
  wo->uVector = {w, 0, 0};
  wo->vVector = {0, h, 0};
  wo->size = {1, 1};
  wo->clipType = 2;
  wo->clipping = true;
  wo->displayFlags = 7;
  // The same half-pixel shift and downward y as in ToPixels, for an image one pixel wide and high.
  // In a box from 10,20 to 14,22 the lower left corner becomes -0.5,0.5 and the upper right one
  // 0.5,-0.5.
  for (Point2 p : pts) wo->clipVertices.push_back({(p.x - box.min.x) / w - 0.5, 0.5 - (p.y - box.min.y) / h});
  wo->clipVertices.push_back(wo->clipVertices.front());
  c.Add(std::move(wo));
}

// ---------------------------------------------------------------------------
// RECTANG, HATCH
// ---------------------------------------------------------------------------

void RectangCommand(CommandContext& c) {
  // A first corner is required: Enter asks again.
  Request r;
  r.prompt = "指定第一个角点或 [倒角(C)/标高(E)/圆角(F)/厚度(T)/宽度(W)]: ";
  r.point = true;
  r.allowEnter = false;
  Reply a = c.Ask(r);
  auto b = c.GetPoint("指定另一个角点或 [尺寸(D)]: ");
  Point3 p = a.point, q = *b;
  // An exact comparison: any difference, however small, makes a rectangle.
  if (p.x == q.x || p.y == q.y) {
    c.Print("矩形的边长不能为零。");
    return;
  }
  auto pl = std::make_unique<LwPolyline>();
  c.db().applyCurrentProperties(*pl);
  // From the two opposite corners round through the others; the closed flag supplies the last
  // side, so no corner is repeated. The elevation comes from the first corner, and the z of the
  // second is ignored.
  pl->points = {{p.x, p.y}, {q.x, p.y}, {q.x, q.y}, {p.x, q.y}};
  pl->closed = true;
  pl->elevation = p.z;
  c.Add(std::move(pl));
}

// The boundary path of a closed curve, nullopt for one that is not closed.
std::optional<HatchPath> PathOf(const Entity& e) {
  HatchPath path;
  path.flags = 1 | 2;
  switch (e.type()) {
    case EntityType::LwPolyline: {
      const auto& p = static_cast<const LwPolyline&>(e);
      // A polyline may be closed by its flag or by ending on its first point. In the second case
      // the repeated point is dropped, so A, B, C, A gives three points, and the bulge of C shapes
      // the side back to A.
      bool closedByPoints = p.size() > 2 && p.points.front() == p.points.back();
      if (!p.closed && !closedByPoints) return std::nullopt;
      path.points = p.points;
      if (closedByPoints) path.points.pop_back();
      // The bulge list is either empty, for straight sides throughout, or as long as the points.
      if (p.hasBulges()) {
        for (std::size_t i = 0; i < path.points.size(); ++i) path.bulges.push_back(p.bulge(i));
      }
      return path;
    }
    case EntityType::Polyline: {
      const auto& p = static_cast<const Polyline&>(e);
      // Here the flag alone counts: an old-style polyline that only returns to its first point is
      // not taken as closed.
      if (!p.is2d() || !p.closed()) return std::nullopt;
      bool bulges = false;
      for (const auto& v : p.vertices) {
        if (v.flags & 16) continue;  // spline frame points are not drawn
        path.points.push_back(v.location.xy());
        path.bulges.push_back(v.bulge);
        bulges = bulges || v.bulge != 0;
      }
      // Collected as the vertices were read and thrown away when all are zero, which gives the
      // same form as for a lightweight polyline.
      if (!bulges) path.bulges.clear();
      return path;
    }
    case EntityType::Circle: {
      const auto& ci = static_cast<const Circle&>(e);
      Point2 c = ci.center.xy();
      // Two half circles between opposite points. A bulge is the tangent of a quarter of the arc's
      // angle, so 180 degrees gives tan 45 = 1.
      path.points = {{c.x + ci.radius, c.y}, {c.x - ci.radius, c.y}};
      path.bulges = {1, 1};
      return path;
    }
    default: return std::nullopt;
  }
}

void HatchCommand(CommandContext& c) {
  Request r;
  r.prompt = "输入图案名或 [?/实体(S)/用户定义(U)] <ANSI31>: ";
  // Text and keywords together: an answer that is none of the keywords is taken as the name of a
  // pattern.
  r.text = true;
  r.keywords = {"?", "Solid", "User"};
  Reply a = c.Ask(r);
  auto hatch = std::make_unique<Hatch>();
  c.db().applyCurrentProperties(*hatch);
  if (a.kind == Reply::Kind::Keyword && a.text == "Solid") {
    hatch->patternName = "SOLID";
    hatch->solidFill = true;
  } else if (a.kind == Reply::Kind::Keyword && a.text == "User") {
    double angle = c.GetNumber("指定十字光标线的角度 <0>: ", 0.0).value_or(0);
    double spacing = c.GetNumber("指定行距 <1>: ", 1.0).value_or(1);
    std::string twice = c.GetKeyword("是否双向图案填充区域? [是(Y)/否(N)] <N>: ", {"Yes", "No"}, "No");
    // Written this way round so that a value that is not a number is refused too. It comes after
    // the last question, so the string's answers are used up either way.
    if (!(spacing > 0)) {
      c.Print("行距必须大于零。");
      return;
    }
    hatch->patternName = "_USER";
    hatch->solidFill = false;
    hatch->patternType = 0;
    hatch->patternAngle = angle;
    hatch->patternScale = spacing;
    hatch->patternDouble = twice == "Yes";
    auto line = [&](double deg) {
      HatchPatternLine l;
      l.angle = deg;
      double rad = degToRad(deg);
      // The step from one line to the next, at right angles to the line and as long as the
      // spacing: for spacing 2, angle 0 gives 0,2 and angle 90 gives -2,0.
      l.offset = {-spacing * std::sin(rad), spacing * std::cos(rad)};
      return l;
    };
    hatch->patternLines.push_back(line(angle));
    // The crossing set is the same line turned by 90 degrees.
    if (hatch->patternDouble) hatch->patternLines.push_back(line(angle + 90));
  } else if (a.kind == Reply::Kind::Keyword) {
    // What is left of the keywords is "?".
    c.Print("该选项不可用。");
    return;
  } else {
    // Keywords are dealt with above, so this is a typed name, put in capitals, or Enter for the
    // default.
    hatch->patternName = a.kind == Reply::Kind::Text ? upperAscii(a.text) : "ANSI31";
    hatch->solidFill = false;
    hatch->patternType = 1;
    hatch->patternScale = c.GetNumber("指定图案缩放比例 <1>: ", 1.0).value_or(1);
    hatch->patternAngle = c.GetNumber("指定图案角度 <0>: ", 0.0).value_or(0);
  }
  c.Print("选择定义图案填充边界的对象或 <直接图案填充>,");
  std::vector<Handle> sel = c.SelectObjects();
  // One path for each closed object, in the order of selection. Objects that PathOf cannot turn
  // into a boundary are passed over without a message.
  for (Handle h : sel)
    if (Entity* e = c.db().entityByHandle(h))
      if (auto path = PathOf(*e)) {
        path->sourceBoundaries.clear();
        hatch->paths.push_back(std::move(*path));
      }
  // Without a path nothing is added; the hatch built so far is freed on return.
  if (hatch->paths.empty()) {
    c.Print("未找到有效的图案填充边界。");
    return;
  }
  c.Add(std::move(hatch));
}

// ---------------------------------------------------------------------------
// Regions: UNION, INTERSECT, SUBTRACT
// ---------------------------------------------------------------------------

std::vector<Entity*> RegionsOf(CommandContext& c, const std::vector<Handle>& sel) {
  // Takes two kinds out of the selection and counts them apart: entities on locked layers,
  // reported by Editable, and those that are not regions, reported here.
  std::vector<Entity*> out;
  int other = 0;
  for (Entity* e : Editable(c, sel))
    if (e->type() == EntityType::Region) out.push_back(e);
    else ++other;
  if (other) c.Print(std::to_string(other) + " 个不是实体或面域。");
  return out;
}

// Combines `others` into `target` one by one; each one used is erased.
void Combine(CommandContext& c, Entity& target, const std::vector<Entity*>& others, int op) {
  // One copy before the first operation is enough: it holds the target as it was before all of
  // them.
  c.Changing(target);
  for (Entity* o : others) {
    // Combining a region with itself, or with one already used up, is skipped.
    if (o == &target || o->erased()) continue;
    hostgeom::RegionBoolean(static_cast<Region&>(target), *o, op);
    c.Erase(*o);
  }
  c.db().touch(target);
}

void BooleanCommand(CommandContext& c, int op) {
  auto regions = RegionsOf(c, c.SelectObjects());
  // Counted after filtering, so two picked regions of which one is locked are refused.
  if (regions.size() < 2) {
    c.Print("至少需要两个实体或共面的面域。");
    return;
  }
  // The first region selected survives and takes in the others, so the result keeps its handle and
  // properties.
  Combine(c, *regions.front(), {regions.begin() + 1, regions.end()}, op);
}

void SubtractCommand(CommandContext& c) {
  c.Print("选择要从中减去的实体或面域...");
  auto targets = RegionsOf(c, c.SelectObjects());
  c.Print("选择要减去的实体或面域...");
  auto cutters = RegionsOf(c, c.SelectObjects());
  // Both selections are made before this test, so a string's answers for the second are used up
  // even when the first held no region.
  if (targets.empty() || cutters.empty()) return;
  // Each cutter is used on every target; it is erased after the last.
  for (Entity* t : targets) {
    // Recorded before the first cutter works on the target, for the reason given at Combine's
    // single copy: undo goes back past all the cuts at once.
    c.Changing(*t);
    for (Entity* k : cutters)
      if (k != t) hostgeom::RegionBoolean(static_cast<Region&>(*t), *k, 2);
    c.db().touch(*t);
  }
  // A region picked in both rounds is not used on itself and stays in the drawing, as it is a
  // target too.
  for (Entity* k : cutters)
    if (std::find(targets.begin(), targets.end(), k) == targets.end()) c.Erase(*k);
}

// ---------------------------------------------------------------------------
// UNDO, SCRIPT, system variables, REDRAW, REGEN
// ---------------------------------------------------------------------------

// Takes back the newest step of the log: what it added goes, what it
// erased comes back with its handle, what it changed gets its copy back.
bool UndoOne(DocState& d) {
  // An empty log is the end of the undo history; UndoCommand stops counting there.
  if (d.undoLog.empty()) return false;
  UndoStep step = std::move(d.undoLog.back());
  d.undoLog.pop_back();
  Drawing& db = d.db();
  // Walked from the newest to the oldest, the reverse of how the entities were added.
  for (auto it = step.added.rbegin(); it != step.added.rend(); ++it)
    if (Entity* e = db.entityByHandle(*it)) db.erase(*e);
  for (auto& b : step.before) {
    // The present version goes first, so that the saved copy does not meet a second entity with
    // its handle. The entity is replaced by another object, so code that must survive an undo has
    // to hold handles and not pointers.
    if (Entity* now = db.entityByHandle(b->handle)) db.erase(*now);
    db.add(std::move(b));
  }
  for (Entity* e : step.erased) {
    // An entity changed and then erased in one step is already back through its saved copy; adding
    // it again would double it.
    if (!e->erased() || db.entityByHandle(e->handle)) continue;
    std::unique_ptr<Entity> back = e->clone();
    // The old handle is set on the copy because older steps in the log name entities by handle and
    // must still find it.
    back->handle = e->handle;
    db.add(std::move(back));
  }
  return true;
}

void UndoCommand(CommandContext& c, bool askCount) {
  // The single step stands for the U command and for Enter at the UNDO prompt.
  int n = 1;
  if (askCount) {
    Request r;
    r.prompt = "输入要放弃的操作数目或 [自动(A)/控制(C)/开始(BE)/结束(E)/标记(M)/后退(B)] <1>: ";
    r.number = r.integer = true;
    r.keywords = {"Auto", "Control", "BEgin", "End", "Mark", "Back"};
    Reply a = c.Ask(r);
    if (a.kind == Reply::Kind::Keyword) {
      c.Print("该选项不可用。");
      return;
    }
    if (a.kind == Reply::Kind::Number) n = static_cast<int>(a.number);
    if (n < 1) {
      c.Print("需要正整数。");
      return;
    }
  }
  // Stops early when the log runs out and reports what was really undone: asking for 5 with 3
  // steps in the log reports 3. UndoOne changes the drawing directly, so nothing of this goes into
  // the running command's own undo step.
  int done = 0;
  while (done < n && UndoOne(c.doc())) ++done;
  c.Print(done ? "已放弃 " + std::to_string(done) + " 步操作" : "所有操作都已放弃");
}

void ScriptCommand(CommandContext& c) {
  std::string path = c.GetText("输入脚本文件名: ", false);
  if (path.empty()) return;
  // Opened as binary, so that the bytes reach the decoder and the line-break loop below unchanged.
  std::ifstream in(c.NativePath(path), std::ios::binary);
  if (!in) {
    c.Print("找不到文件“" + path + "”。");
    return;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Scripts are read in the system's code page (GBK), as the CAD reads
  // them, unless they start with a UTF-8 byte-order mark: guessing from the
  // bytes misreads short GBK text that happens to be valid UTF-8
  // ("图一.dwg").  A line break is one Enter.
  static constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  std::string text = bytes.starts_with(kUtf8Bom) ? bytes.substr(kUtf8Bom.size())
                                                 : TextCodec("ANSI_936", false).decode(bytes);
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both CR and LF end an answer, so a CR LF pair would count as two Enters, and the second
    // could end a command or repeat one. "a\r\nb" becomes "a\nb"; a CR standing alone is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  // The script is not run here. Its text goes in front of what is left of the string and is read
  // once this command has returned, before the rest.
  c.tokens().Prepend(lines);
}

void SetVariableCommand(CommandContext& c) {
  Drawing& db = c.db();
  // One handler serves several variables: the name under which the command was called is the name
  // of the variable. The type of the present value decides how the new one is read.
  VarValue now = db.getVariable(c.name());
  std::string shown = std::holds_alternative<std::int32_t>(now) ? std::to_string(std::get<std::int32_t>(now))
                      : std::holds_alternative<double>(now) ? [&] {
                          std::ostringstream o;
                          o << std::get<double>(now);
                          return o.str();
                        }()
                                                             : std::string();
  auto v = c.GetNumber("输入 " + c.name() + " 的新值 <" + shown + ">: ", std::nullopt);
  if (!v) return;
  VarValue value = std::holds_alternative<double>(now) ? VarValue(*v) : VarValue(static_cast<std::int32_t>(*v));
  // The cast has already cut off the fraction, so the typed number itself is checked: 3 passes for
  // a whole-number variable and 3.5 is refused. A real variable skips this test.
  if (std::holds_alternative<std::int32_t>(value) && *v != std::floor(*v)) {
    c.Print("需要整数值。");
    return;
  }
  if (!db.setVariable(c.name(), value)) c.Print("值无效。");
}

// ---------------------------------------------------------------------------
// PEDIT
// ---------------------------------------------------------------------------

// A curve as a run of vertices with bulges (the bulge of the last vertex
// is unused), for joining.
struct Chain {
  std::vector<Point2> pts;
  // As long as pts; bulges[i] shapes the segment from pts[i] to pts[i + 1]. Reverse, Append and
  // PolylineOf depend on the two lists staying in step.
  std::vector<double> bulges;
  double z = 0;
  // The entity the chain was read from; JoinCurves erases it once its polyline is built. The chain
  // does not own it.
  Entity* source = nullptr;
};

std::optional<Chain> ChainOf(Entity& e) {
  // nullopt means that the entity has no two free ends to join at: it is closed, has fewer than
  // two vertices, or is of another type.
  Chain ch;
  ch.source = &e;
  switch (e.type()) {
    case EntityType::Line: {
      auto& l = static_cast<Line&>(e);
      ch.pts = {l.start.xy(), l.end.xy()};
      ch.bulges = {0, 0};
      // A chain is flat: the height of the line's start stands for the whole line.
      ch.z = l.start.z;
      return ch;
    }
    case EntityType::Arc: {
      auto& a = static_cast<Arc&>(e);
      double sa = degToRad(a.startAngle), ea = degToRad(a.endAngle);
      // Arcs run counterclockwise from start to end, so the sweep is brought into the range above
      // 0 up to a full turn. From 350 to 10 degrees the remainder is -340, and adding 360 gives
      // 20.
      double sweep = std::fmod(ea - sa, 2 * kPi);
      if (sweep <= 0) sweep += 2 * kPi;
      Point2 c = a.center.xy();
      ch.pts = {{c.x + a.radius * std::cos(sa), c.y + a.radius * std::sin(sa)},
                {c.x + a.radius * std::cos(ea), c.y + a.radius * std::sin(ea)}};
      // The tangent of a quarter of the sweep: about 0.414 for 90 degrees and 1 for a half circle.
      ch.bulges = {std::tan(sweep / 4), 0};
      ch.z = a.center.z;
      return ch;
    }
    case EntityType::LwPolyline: {
      auto& p = static_cast<LwPolyline&>(e);
      if (p.closed || p.size() < 2) return std::nullopt;
      ch.pts = p.points;
      for (std::size_t i = 0; i < p.size(); ++i) ch.bulges.push_back(p.bulge(i));
      ch.z = p.elevation;
      return ch;
    }
    case EntityType::Polyline: {
      auto& p = static_cast<Polyline&>(e);
      if (!p.is2d() || p.closed()) return std::nullopt;
      for (const auto& v : p.vertices) {
        // Frame points of a spline are not on the drawn curve, so they would give false ends to
        // join at.
        if (v.flags & 16) continue;
        ch.pts.push_back(v.location.xy());
        ch.bulges.push_back(v.bulge);
      }
      ch.z = p.elevation;
      if (ch.pts.size() < 2) return std::nullopt;
      return ch;
    }
    default: return std::nullopt;
  }
}

void Reverse(Chain& ch) {
  std::reverse(ch.pts.begin(), ch.pts.end());
  // Segment i of the reversed chain is the old segment counted from the other end, walked
  // backwards, so its bulge changes sign. With three points, bulges p, q and an unused one become
  // -q, -p, 0.
  std::vector<double> b(ch.bulges.size(), 0);
  for (std::size_t i = 0; i + 1 < ch.pts.size(); ++i) b[i] = -ch.bulges[ch.pts.size() - 2 - i];
  ch.bulges = b;
}

double Dist(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Appends `next` (already turned to run on from a's end) to a.
void Append(Chain& a, const Chain& next) {
  // The end of a and the start of next are the same joint. The point of a is kept and the first
  // point of next dropped, so the bulge of next's first segment moves to a's last vertex. Within a
  // fuzz distance this pulls the start of next onto the end of a.
  a.bulges.back() = next.bulges.front();
  for (std::size_t i = 1; i < next.pts.size(); ++i) {
    a.pts.push_back(next.pts[i]);
    a.bulges.push_back(next.bulges[i]);
  }
}

// The new polyline is not yet in the drawing; the caller adds it and erases the pieces. props is
// the entity whose layer, colour and other general properties it takes.
std::unique_ptr<LwPolyline> PolylineOf(const Chain& ch, const Entity& props, bool closed) {
  auto pl = std::make_unique<LwPolyline>();
  pl->layer = props.layer;
  pl->color = props.color;
  pl->linetype = props.linetype;
  pl->lineweight = props.lineweight;
  pl->linetypeScale = props.linetypeScale;
  pl->xdata = props.xdata;
  pl->points = ch.pts;
  pl->elevation = ch.z;
  pl->closed = closed;
  bool any = false;
  for (double b : ch.bulges) any = any || b != 0;
  // Left empty when the whole run is straight.
  if (any) pl->bulges = ch.bulges;
  // The last point lies on the first, or within the fuzz distance of it, and the closed flag draws
  // the side back. Four lines forming a square give five points, of which four are kept.
  if (closed && pl->points.size() > 2) {
    pl->points.pop_back();
    if (any) pl->bulges.pop_back();
  }
  // Width and linetype generation exist on a lightweight polyline; with other sources the new one
  // keeps its defaults.
  if (auto* src = dynamic_cast<const LwPolyline*>(&props)) {
    pl->constantWidth = src->constantWidth;
    pl->plinegen = src->plinegen;
  }
  return pl;
}

// Joins the curves whose ends lie within the fuzz distance of each other;
// each run of joined pieces becomes one polyline that takes the place of
// its pieces.  Returns how many pieces went into polylines.
int JoinCurves(CommandContext& c, const std::vector<Entity*>& curves, double fuzz) {
  // Curves that ChainOf refuses do not take part and stay in the drawing as they are.
  std::vector<Chain> chains;
  for (Entity* e : curves)
    if (auto ch = ChainOf(*e)) chains.push_back(std::move(*ch));
  std::vector<bool> used(chains.size(), false);
  int joined = 0;
  for (std::size_t i = 0; i < chains.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    // Grows from this chain at both ends until a whole pass adds nothing. Repeating is needed
    // because a chain passed over early may touch an end that was added later in the same pass.
    Chain run = chains[i];
    std::vector<Entity*> pieces = {chains[i].source};
    bool grew = true;
    while (grew) {
      grew = false;
      for (std::size_t k = 0; k < chains.size(); ++k) {
        if (used[k]) continue;
        Chain next = chains[k];
        // Empty on purpose: next already runs on from the end of the run, so it goes to the Append
        // below as it is. The following branch turns it round first.
        if (Dist(run.pts.back(), next.pts.front()) <= fuzz) {
        } else if (Dist(run.pts.back(), next.pts.back()) <= fuzz) {
          Reverse(next);
        } else if (Dist(run.pts.front(), next.pts.back()) <= fuzz) {
          // At the front it works the other way: the run is appended to next, and the outcome
          // becomes the new run. The run then also has the height of the piece in front.
          Append(next, run);
          run = next;
          used[k] = grew = true;
          pieces.push_back(chains[k].source);
          continue;
        } else if (Dist(run.pts.front(), next.pts.front()) <= fuzz) {
          Reverse(next);
          Append(next, run);
          run = next;
          used[k] = grew = true;
          pieces.push_back(chains[k].source);
          continue;
        } else {
          continue;
        }
        Append(run, next);
        used[k] = grew = true;
        pieces.push_back(chains[k].source);
      }
    }
    // Ends that meet close the run when it bounds an area: three segments,
    // or two when one of them is an arc (a disc of two half circles).
    const bool bounds = run.pts.size() > 3 ||
                        (run.pts.size() == 3 && run.bulges.size() >= 2 && (run.bulges[0] != 0 || run.bulges[1] != 0));
    bool closed = bounds && Dist(run.pts.front(), run.pts.back()) <= fuzz;
    // Properties come from the curve the run started with, even when others were put in front of
    // it. The polyline is built before the pieces are erased, as it reads from one of them.
    const Entity& props = *pieces.front();
    auto pl = PolylineOf(run, props, closed);
    for (Entity* p : pieces) c.Erase(*p);
    // A curve that met no other is replaced as well and counts as one piece. The old handles are
    // gone from the drawing afterwards, so callers have to find the new polylines.
    c.Add(std::move(pl));
    joined += static_cast<int>(pieces.size());
  }
  return joined;
}

// A lightweight polyline from a line or an arc, in its place.
Entity* ToPolyline(CommandContext& c, Entity& e) {
  // For a line or an arc ChainOf gives a chain in every case, so the callers, which pass nothing
  // else but these two, do not get a null pointer. The old entity is erased; go on with the one
  // returned.
  auto ch = ChainOf(e);
  if (!ch) return nullptr;
  auto pl = PolylineOf(*ch, e, false);
  c.Erase(e);
  return &c.Add(std::move(pl));
}

// A 2-D polyline with the vertices of a lightweight one (fit and spline
// curves need the old-style polyline's vertex flags).
Polyline& ToHeavy(CommandContext& c, Entity& e) {
  if (e.type() == EntityType::Polyline) {
    // Recorded here, so that Fit and Spline may change the result straight away. A lightweight
    // polyline needs no copy: it is erased and its successor added, and undo reverses both.
    c.Changing(e);
    return static_cast<Polyline&>(e);
  }
  // Expects a polyline of one of the two kinds; IsPolyline is what callers check before.
  auto& lw = static_cast<LwPolyline&>(e);
  auto pl = std::make_unique<Polyline>();
  pl->layer = lw.layer;
  pl->color = lw.color;
  pl->linetype = lw.linetype;
  pl->lineweight = lw.lineweight;
  pl->xdata = lw.xdata;
  pl->elevation = lw.elevation;
  pl->setClosed(lw.closed);
  for (std::size_t i = 0; i < lw.size(); ++i) {
    PolyVertex v;
    v.location = {lw.points[i].x, lw.points[i].y, lw.elevation};
    v.bulge = lw.bulge(i);
    // The one width of the lightweight polyline is spread over the vertices, since an old-style
    // polyline keeps widths there.
    v.startWidth = v.endWidth = lw.constantWidth;
    pl->vertices.push_back(v);
  }
  c.Erase(lw);
  return static_cast<Polyline&>(c.Add(std::move(pl)));
}

// The drawn vertices of a 2-D polyline before fitting: the frame of a
// spline, or the vertices that are not fit points.
std::vector<PolyVertex> FrameOf(const Polyline& p) {
  // A splined polyline holds frame and curve side by side, so the vertices with flag 16 are picked
  // out. Otherwise those with flag 1, put in by fitting, are left out. Flags and bulges are
  // cleared, so the result can be fitted afresh.
  std::vector<PolyVertex> out;
  bool spline = p.flags & Polyline::kSplineFit;
  for (auto v : p.vertices) {
    if (spline ? !(v.flags & 16) : (v.flags & 1)) continue;
    v.flags = 0;
    v.bulge = 0;
    out.push_back(v);
  }
  return out;
}

void Decurve(CommandContext& c, Entity& e) {
  c.Changing(e);
  if (e.type() == EntityType::LwPolyline) {
    static_cast<LwPolyline&>(e).bulges.clear();
  } else if (e.type() == EntityType::Polyline) {
    auto& p = static_cast<Polyline&>(e);
    // Must come before the flags are cleared: FrameOf looks at the spline flag to know which
    // vertices to keep.
    p.vertices = FrameOf(p);
    p.flags &= ~(Polyline::kCurveFit | Polyline::kSplineFit);
    p.curveType = 0;
  }
  c.db().touch(e);
}

// Fit: an arc through each pair of vertices, leaving each vertex along the
// direction from its previous to its next vertex.
void Fit(CommandContext& c, Entity& e) {
  Polyline& p = ToHeavy(c, e);
  auto frame = FrameOf(p);
  const std::size_t n = frame.size();
  // Fewer than three vertices give no direction to fit to; the polyline stays as ToHeavy returned
  // it.
  if (n < 3) return;
  const bool closed = p.closed();
  for (std::size_t i = 0; i < n; ++i) {
    // The last vertex of an open polyline starts no segment, so it keeps a zero bulge.
    if (!closed && i + 1 == n) break;
    Point2 a = frame[i].location.xy(), b = frame[(i + 1) % n].location.xy();
    // The first vertex of an open polyline has none before it. Its tangent is then the chord
    // itself, which makes the first segment straight.
    Point2 prev = (i > 0 || closed) ? frame[(i + n - 1) % n].location.xy() : a;
    Point2 tangent = (i > 0 || closed) ? Point2{b.x - prev.x, b.y - prev.y} : Point2{b.x - a.x, b.y - a.y};
    double chordAngle = std::atan2(b.y - a.y, b.x - a.x);
    double tanAngle = std::atan2(tangent.y, tangent.x);
    // The angle between tangent and chord is half the arc's angle, and a bulge is the tangent of a
    // quarter of it. At the second of 0,0, 10,0 and 10,10 the tangent points at 45 degrees and the
    // chord at 90, so half is 45 and the bulge tan 22.5, about 0.414. The remainder keeps
    // differences across the 180-degree line small: -170 less 170 becomes 20.
    double half = std::remainder(chordAngle - tanAngle, 2 * kPi);  // half the included angle
    frame[i].bulge = std::tan(half / 2);
    frame[i].tangent = tanAngle;
    frame[i].flags = 2;
  }
  p.vertices = frame;
  p.flags = (p.flags & ~Polyline::kSplineFit) | Polyline::kCurveFit;
  c.db().touch(p);
}

// Spline: a uniform cubic B-spline with the vertices as its frame, eight
// segments per span; the frame is kept (flag 16) for decurving.
void Spline(CommandContext& c, Entity& e) {
  Polyline& p = ToHeavy(c, e);
  auto frame = FrameOf(p);
  const std::size_t n = frame.size();
  if (n < 3) return;
  const bool closed = p.closed();
  std::vector<Point3> ctl;
  for (const auto& v : frame) ctl.push_back(v.location);
  // With each end point three times in the control list, the curve begins and ends exactly there;
  // a plain B-spline would stop short of its ends.
  if (!closed) {
    ctl.insert(ctl.begin(), ctl.front());
    ctl.insert(ctl.begin(), ctl.front());
    ctl.push_back(ctl.back());
    ctl.push_back(ctl.back());
  }
  const std::size_t m = ctl.size();
  // A span uses four control points in a row. Four open vertices give eight control points, five
  // spans and 41 curve points with the last one; four closed ones give four spans and 32 points.
  const std::size_t spans = closed ? m : m - 3;
  constexpr int kSegments = 8;
  std::vector<PolyVertex> out;
  // The frame is stored ahead of the curve's points; FrameOf, PathOf and ChainOf tell the two
  // apart by flag 16.
  for (const auto& v : frame) {
    PolyVertex f = v;
    f.flags = 16;
    out.push_back(f);
  }
  for (std::size_t s = 0; s < spans; ++s) {
    Point3 P[4];
    // The remainder lets the last spans of a closed curve run on into its first control points. In
    // an open curve s + k stays below m, so it has no effect there.
    for (int k = 0; k < 4; ++k) P[k] = ctl[(s + k) % m];
    // Stops short of t = 1, which is the next span's t = 0 and would double the point.
    for (int j = 0; j < kSegments; ++j) {
      if (!closed && s + 1 == spans && j == kSegments) break;
      double t = static_cast<double>(j) / kSegments, t2 = t * t, t3 = t2 * t;
      // The four weights of a uniform cubic B-spline; they add up to 1. At t = 0 they are 1/6,
      // 4/6, 1/6 and 0.
      double b0 = (1 - t) * (1 - t) * (1 - t) / 6, b1 = (3 * t3 - 6 * t2 + 4) / 6, b2 = (-3 * t3 + 3 * t2 + 3 * t + 1) / 6,
             b3 = t3 / 6;
      PolyVertex v;
      v.location = {P[0].x * b0 + P[1].x * b1 + P[2].x * b2 + P[3].x * b3,
                    P[0].y * b0 + P[1].y * b1 + P[2].y * b2 + P[3].y * b3, p.elevation};
      v.flags = 8;
      out.push_back(v);
    }
  }
  // The loop leaves out the end of the last span, so an open curve gets its final point here. A
  // closed one returns to its first point by its flag.
  if (!closed) {
    PolyVertex last;
    last.location = {ctl.back().x, ctl.back().y, p.elevation};
    last.flags = 8;
    out.push_back(last);
  }
  p.vertices = out;
  p.flags = (p.flags & ~Polyline::kCurveFit) | Polyline::kSplineFit;
  p.curveType = 6;
  c.db().touch(p);
}

bool IsPolyline(const Entity& e) {
  // A 3-D polyline does not count. The PEDIT functions take whatever passes here and is not
  // lightweight to be a Polyline, and cast without a further check.
  return e.type() == EntityType::LwPolyline ||
         (e.type() == EntityType::Polyline && static_cast<const Polyline&>(e).is2d());
}

void SetClosed(CommandContext& c, Entity& e, bool closed) {
  c.Changing(e);
  if (e.type() == EntityType::LwPolyline) static_cast<LwPolyline&>(e).closed = closed;
  else static_cast<Polyline&>(e).setClosed(closed);
  c.db().touch(e);
}

void SetWidth(CommandContext& c, Entity& e, double w) {
  c.Changing(e);
  if (e.type() == EntityType::LwPolyline) {
    auto& p = static_cast<LwPolyline&>(e);
    p.constantWidth = w;
    // Widths set for single vertices are dropped so that the one width holds along the whole
    // polyline.
    p.startWidths.clear();
    p.endWidths.clear();
  } else {
    auto& p = static_cast<Polyline&>(e);
    p.defaultStartWidth = p.defaultEndWidth = w;
    for (auto& v : p.vertices) v.startWidth = v.endWidth = w;
  }
}

// The option loop shared by one polyline and several.
void PeditOptions(CommandContext& c, std::vector<Handle> targets, bool multiple) {
  for (;;) {
    // Worked out anew in each round, since the option before may have closed or opened the
    // polyline. It affects the wording of the prompt; the keywords accepted are the same in all
    // three cases.
    bool closed = false;
    if (!multiple && !targets.empty())
      if (Entity* e = c.db().entityByHandle(targets.front()))
        closed = e->type() == EntityType::LwPolyline ? static_cast<LwPolyline&>(*e).closed
                                                     : static_cast<Polyline&>(*e).closed();
    std::string prompt = multiple ? "输入选项 [闭合(C)/打开(O)/合并(J)/宽度(W)/拟合(F)/样条曲线(S)/非曲线化(D)/线型生成(L)/放弃(U)]: "
                         : closed ? "输入选项 [打开(O)/合并(J)/宽度(W)/编辑顶点(E)/拟合(F)/样条曲线(S)/非曲线化(D)/线型生成(L)/放弃(U)]: "
                                  : "输入选项 [闭合(C)/合并(J)/宽度(W)/编辑顶点(E)/拟合(F)/样条曲线(S)/非曲线化(D)/线型生成(L)/放弃(U)]: ";
    std::string opt = c.GetKeyword(prompt, {"Close", "Open", "Join", "Width", "Edit", "Fit", "Spline", "Decurve", "Ltype", "Undo"}, "");
    if (opt.empty()) return;
    // Fetched by handle in every round, because Join, Fit and Spline can erase an entity and put
    // another in its place. A pointer kept from an earlier round could then name an erased one.
    std::vector<Entity*> live;
    for (Handle h : targets)
      if (Entity* e = c.db().entityByHandle(h)) live.push_back(e);
    if (opt == "Close" || opt == "Open") {
      for (Entity* e : live) SetClosed(c, *e, opt == "Close");
    } else if (opt == "Width") {
      // Enter or a negative width changes nothing; 0 is a valid width.
      auto w = c.GetNumber("指定所有线段的新宽度: ", std::nullopt);
      if (w && *w >= 0)
        for (Entity* e : live) SetWidth(c, *e, *w);
    } else if (opt == "Fit" || opt == "Spline" || opt == "Decurve") {
      std::vector<Handle> now;
      for (Entity* e : live) {
        if (opt == "Fit") Fit(c, *e);
        else if (opt == "Spline") Spline(c, *e);
        else Decurve(c, *e);
      }
      // Fitting may have put an old-style polyline in a lightweight one's
      // place: follow the newest entities.
      if (opt != "Decurve") {
        targets.clear();
        const auto& ms = c.db().modelSpace();
        for (std::size_t i = ms.size() - live.size(); i < ms.size(); ++i) targets.push_back(ms[i].handle);
      }
    } else if (opt == "Join") {
      // For a single polyline this stays 0, so ends have to meet exactly; several polylines ask
      // for a distance, whose sign is ignored.
      double fuzz = 0;
      if (multiple) {
        Request r;
        r.prompt = "输入模糊距离或 [合并类型(J)] <0>: ";
        r.number = true;
        r.keywords = {"Jointype"};
        Reply a = c.Ask(r);
        if (a.kind == Reply::Kind::Number) fuzz = std::abs(a.number);
        if (a.kind == Reply::Kind::Keyword)
          c.GetKeyword("输入合并类型 [延伸(E)/添加(A)/两者都(B)] <延伸>: ", {"Extend", "Add", "Both"}, "Extend");
      } else {
        std::vector<Handle> more = c.SelectObjects();
        // A curve already in the list is not added twice: it would become two chains of the same
        // entity and could be joined to itself.
        for (Handle h : more)
          if (Entity* e = c.db().entityByHandle(h); e && std::find(live.begin(), live.end(), e) == live.end())
            live.push_back(e);
      }
      const std::size_t before = c.db().modelSpace().size();
      int n = JoinCurves(c, live, fuzz);
      c.Print(std::to_string(n > 0 ? n - 1 : 0) + " 条线段已添加到多段线");
      // The joined pieces are erased, so their handles no longer serve. The list is rebuilt from
      // the entities that lie past the former end of model space, so that the next option works on
      // the new polylines.
      targets.clear();
      const auto& ms = c.db().modelSpace();
      for (std::size_t i = std::min(before, ms.size()); i < ms.size(); ++i) targets.push_back(ms[i].handle);
    } else if (opt == "Ltype") {
      std::string on = c.GetKeyword("输入多段线线型生成选项 [开(ON)/关(OFF)] <关>: ", {"ON", "OFF"}, "OFF");
      for (Entity* e : live) {
        c.Changing(*e);
        if (e->type() == EntityType::LwPolyline) static_cast<LwPolyline&>(*e).plinegen = on == "ON";
        else {
          auto& p = static_cast<Polyline&>(*e);
          // Sets or clears the one bit and leaves the closed and curve flags as they are.
          p.flags = on == "ON" ? (p.flags | Polyline::kPlinegen) : (p.flags & ~Polyline::kPlinegen);
        }
      }
    } else {
      // Edit and Undo come here: both are recognised as keywords, answered with this message, and
      // the loop goes on.
      c.Print("该选项不可用。");
    }
  }
}

void PeditCommand(CommandContext& c) {
  Request r;
  r.prompt = "选择多段线或 [多条(M)]: ";
  r.entity = true;
  r.keywords = {"Multiple"};
  Reply a = c.Ask(r);
  if (a.kind == Reply::Kind::Keyword) {
    std::vector<Entity*> chosen;
    for (Handle h : c.SelectObjects())
      if (Entity* e = c.db().entityByHandle(h); e && !LayerLocked(c.db(), *e) &&
                                                (IsPolyline(*e) || e->type() == EntityType::Line || e->type() == EntityType::Arc))
        chosen.push_back(e);
    // The question about converting is left out when polylines alone were chosen, so a string
    // needs that answer only if a line or an arc is among them.
    bool loose = std::any_of(chosen.begin(), chosen.end(), [](Entity* e) { return !IsPolyline(*e); });
    if (loose) {
      std::string yes = c.GetKeyword("是否将直线和圆弧转换为多段线? [是(Y)/否(N)]? <Y> ", {"Yes", "No"}, "Yes");
      // No drops the lines and arcs from the choice and goes on with the polylines.
      std::vector<Entity*> kept;
      for (Entity* e : chosen)
        if (IsPolyline(*e)) kept.push_back(e);
        else if (yes == "Yes") kept.push_back(ToPolyline(c, *e));
      chosen = kept;
    }
    std::vector<Handle> targets;
    // Read after the conversion, since a converted curve is a new entity with a handle of its own.
    for (Entity* e : chosen) targets.push_back(e->handle);
    PeditOptions(c, targets, true);
    return;
  }
  if (a.kind != Reply::Kind::Entity) return;
  Entity* e = c.db().entityByHandle(a.entity);
  if (!e) return;
  // This route takes a single pick and does not go through Editable, so the lock is checked here.
  if (LayerLocked(c.db(), *e)) {
    c.Print("对象在锁定的图层上。");
    return;
  }
  if (!IsPolyline(*e)) {
    if (e->type() != EntityType::Line && e->type() != EntityType::Arc) {
      c.Print("选定的对象不能编辑为多段线。");
      return;
    }
    std::string yes = c.GetKeyword("选定的对象不是多段线\n是否将其转换为多段线? <Y> ", {"Yes", "No"}, "Yes");
    if (yes != "Yes") return;
    // The line or arc has been erased by the conversion, so e must point to its successor before
    // the handle is passed on. The type was checked above, so the result is not null.
    e = ToPolyline(c, *e);
  }
  PeditOptions(c, {e->handle}, false);
}

}  // namespace

void RegisterHostCommands(CommandRegistry& r) {
  r.Add({"-LAYER"}, LayerCommand);
  r.Add({"CHANGE"}, ChangeCommand);
  r.Add({"MOVE"}, MoveCommand);
  r.Add({"ERASE"}, EraseCommand);
  r.Add({"DRAWORDER"}, DrawOrderCommand);
  r.Add({"MATCHPROP"}, MatchPropCommand);
  // Several names in one call share a handler; the lookup ignores case.
  r.Add({"PAN", "P"}, PanCommand);
  r.Add({"-INSERT"}, InsertCommand);
  r.Add({"-WBLOCK"}, WblockCommand);
  r.Add({"-IMAGE"}, ImageCommand);
  r.Add({"IMAGEFRAME"}, ImageFrameCommand);
  r.Add({"IMAGECLIP"}, ImageClipCommand);
  r.Add({"WIPEOUT"}, WipeoutCommand);
  r.Add({"RECTANG", "RECTANGLE"}, RectangCommand);
  r.Add({"HATCH", "-HATCH"}, HatchCommand);
  // The numbers are the operations of RegionBoolean: 0 here joins, 1 below intersects, and
  // SubtractCommand passes 2 itself.
  r.Add({"UNION"}, [](CommandContext& c) { BooleanCommand(c, 0); });
  r.Add({"INTERSECT"}, [](CommandContext& c) { BooleanCommand(c, 1); });
  r.Add({"SUBTRACT"}, SubtractCommand);
  r.Add({"PEDIT"}, PeditCommand);
  r.Add({"UNDO"}, [](CommandContext& c) { UndoCommand(c, true); });
  // U is UNDO without the question, for one step.
  r.Add({"U"}, [](CommandContext& c) { UndoCommand(c, false); });
  r.Add({"SCRIPT"}, ScriptCommand);
  // The handler finds the variable by the name the command was called with, so a further variable
  // needs no more than its name in this list.
  r.Add({"FILEDIA", "PDMODE", "PDSIZE", "OSMODE", "CMDECHO"}, SetVariableCommand);
  // Known but without effect: registering them keeps a string that contains one from being
  // answered with the unknown-command message.
  r.Add({"REDRAW", "REGEN", "REGENALL", "REDRAWALL"}, [](CommandContext&) {});
}

}  // namespace dravik::cad
