// The command -LAYER: layers made, set current, switched on and off,
// frozen and thawed, locked and unlocked, coloured, as the system sends it.
#include <sstream>
#include <string>
#include <vector>

#include "cad/command_line/host_commands.h"
#include "cad/db/entities.h"
#include "cad/host/host_wcmatch.h"

namespace dravik::cad {

namespace {

// Layer names typed as a list: comma-separated, each a wildcard pattern.
// The layers are to be changed: the undo log keeps them as they are.
std::vector<Layer*> LayersMatching(Drawing& db, const std::string& list) {
  std::vector<Layer*> out;
  for (const Layer* l : db.layers())
    if (WcMatch(l->name.str(), list, true)) out.push_back(&db.layers().edit(*l));
  return out;
}

// ---------------------------------------------------------------------------
// -LAYER
// ---------------------------------------------------------------------------

// Its options, each a step that asks what it needs and comes back to the
// options.

std::string CurrentLayer(const Drawing& db) { return db.header().getString("$CLAYER", "0"); }

// Make: a layer made (or found), switched on and thawed, and set current.
void MakeLayer(CommandContext& c) {
  Drawing& db = c.db();
  std::string name = c.GetText("输入要置为当前的新图层名 <" + CurrentLayer(db) + ">: ", true);
  if (name.empty()) return;
  if (!ValidLayerName(name)) {
    c.Print("图层名无效。");
    return;
  }
  Layer& l = db.layers().edit(db.addLayer(name));
  l.off = false;
  l.setFrozen(false);
  db.setVariable("CLAYER", VarValue(l.name.str()));
}

void SetCurrentLayer(CommandContext& c) {
  Drawing& db = c.db();
  std::string name = c.GetText("输入要置为当前的图层名或 <选择对象>: ", true);
  if (name.empty()) return;
  const Layer* l = db.layers().find(name);
  if (!l)
    c.Print("找不到图层“" + name + "”。");
  else if (l->frozen())
    c.Print("不能将冻结图层置为当前。");
  else
    db.setVariable("CLAYER", VarValue(l->name.str()));
}

void NewLayers(CommandContext& c) {
  std::string list = c.GetText("输入新图层的名称列表: ", true);
  std::stringstream ss(list);
  for (std::string name; std::getline(ss, name, ',');)
    if (ValidLayerName(name))
      c.db().addLayer(name);
    else if (!name.empty())
      c.Print("图层名无效: " + name);
}

// ON, OFF, Freeze, Thaw, LOck, Unlock (`opt`) on the layers of a list; the
// current layer is turned off only when the user says so, and never frozen.
void SwitchLayers(CommandContext& c, const std::string& opt) {
  Drawing& db = c.db();
  const std::string what = opt == "ON"       ? "打开"
                           : opt == "OFF"    ? "关闭"
                           : opt == "Freeze" ? "冻结"
                           : opt == "Thaw"   ? "解冻"
                           : opt == "LOck"   ? "锁定"
                                             : "解锁";
  std::string list = c.GetText("输入要" + what + "的图层名列表: ", true);
  auto layers = LayersMatching(db, list);
  if (layers.empty() && !list.empty()) c.Print("找不到匹配的图层“" + list + "”。");
  for (Layer* l : layers) {
    const bool isCurrent = l->name.sameNoCase(CurrentLayer(db));
    if (opt == "ON")
      l->off = false;
    else if (opt == "OFF") {
      if (isCurrent) {
        std::string yes = c.GetKeyword("真的要关闭当前图层“" + l->name.str() + "”吗? <N> ", {"Yes", "No"}, "No");
        if (yes != "Yes") continue;
      }
      l->off = true;
    } else if (opt == "Freeze") {
      if (isCurrent)
        c.Print("不能冻结当前图层。");
      else
        l->setFrozen(true);
    } else if (opt == "Thaw")
      l->setFrozen(false);
    else if (opt == "LOck")
      l->setLocked(true);
    else
      l->setLocked(false);
  }
}

void ColourLayers(CommandContext& c) {
  Drawing& db = c.db();
  Request r;
  r.prompt = "输入颜色名或编号 (1-255): ";
  r.number = r.integer = true;
  r.allowEnter = false;
  Reply a = c.Ask(r);
  if (a.number < 1 || a.number > 255) {
    c.Print("颜色号无效。");
    return;
  }
  std::string list = c.GetText(
      "输入颜色为 " + std::to_string(static_cast<int>(a.number)) + " 的图层名列表 <" + CurrentLayer(db) + ">: ", true);
  if (list.empty()) list = CurrentLayer(db);
  for (Layer* l : LayersMatching(db, list)) l->setColor(static_cast<std::int16_t>(a.number));
}

void LinetypeLayers(CommandContext& c) {
  Drawing& db = c.db();
  std::string lt = c.GetText("输入已加载的线型名或 [?] <Continuous>: ", true);
  if (lt.empty()) lt = "Continuous";
  const Linetype* rec = db.linetypes().find(lt);
  if (!rec) {
    c.Print("找不到线型“" + lt + "”。");
    return;
  }
  std::string list = c.GetText("输入使用线型 " + rec->name.str() + " 的图层名列表 <" + CurrentLayer(db) + ">: ", true);
  if (list.empty()) list = CurrentLayer(db);
  for (Layer* l : LayersMatching(db, list)) l->linetype = rec->name;
}

void ListLayers(CommandContext& c) {
  for (const auto& l : c.db().layers())
    c.Print(l->name.str() + (l->off ? "  关" : "  开") + (l->frozen() ? "  冻结" : "") + (l->locked() ? "  锁定" : "") +
            "  " + std::to_string(l->color) + "  " + l->linetype.str());
}

void LayerCommand(CommandContext& c) {
  const Keywords options = {"?",       "Make", "Set",    "New",  "ON",   "OFF",    "Color", "Ltype",
                            "LWeight", "Plot", "Freeze", "Thaw", "LOck", "Unlock", "stAte"};
  for (;;) {
    std::string opt = c.GetKeyword(
        "输入选项 "
        "[?/生成(M)/设置(S)/新建(N)/开(ON)/关(OFF)/颜色(C)/线型(L)/线宽(LW)/打印(P)/冻结(F)/解冻(T)/锁定(LO)/解锁(U)/"
        "状态(A)]: ",
        options, "");
    if (opt.empty()) return;
    if (opt == "Make")
      MakeLayer(c);
    else if (opt == "Set")
      SetCurrentLayer(c);
    else if (opt == "New")
      NewLayers(c);
    else if (opt == "ON" || opt == "OFF" || opt == "Freeze" || opt == "Thaw" || opt == "LOck" || opt == "Unlock")
      SwitchLayers(c, opt);
    else if (opt == "Color")
      ColourLayers(c);
    else if (opt == "Ltype")
      LinetypeLayers(c);
    else if (opt == "?")
      ListLayers(c);
    else
      c.Print("该选项不可用。");
  }
}

}  // namespace

void RegisterLayerCommands(CommandRegistry& r) { r.Add({"-LAYER"}, LayerCommand); }

}  // namespace dravik::cad
