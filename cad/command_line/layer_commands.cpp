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

void LayerCommand(CommandContext& c) {
  const Keywords options = {"?",       "Make", "Set",    "New",  "ON",   "OFF",    "Color", "Ltype",
                            "LWeight", "Plot", "Freeze", "Thaw", "LOck", "Unlock", "stAte"};
  Drawing& db = c.db();
  auto current = [&] { return db.header().getString("$CLAYER", "0"); };
  for (;;) {
    std::string opt = c.GetKeyword(
        "输入选项 "
        "[?/生成(M)/设置(S)/新建(N)/开(ON)/关(OFF)/颜色(C)/线型(L)/线宽(LW)/打印(P)/冻结(F)/解冻(T)/锁定(LO)/解锁(U)/"
        "状态(A)]: ",
        options, "");
    if (opt.empty()) return;
    if (opt == "Make") {
      std::string name = c.GetText("输入要置为当前的新图层名 <" + current() + ">: ", true);
      if (name.empty()) continue;
      if (!ValidLayerName(name)) {
        c.Print("图层名无效。");
        continue;
      }
      Layer& l = db.layers().edit(db.addLayer(name));
      l.off = false;
      l.setFrozen(false);
      db.setVariable("CLAYER", VarValue(l.name.str()));
    } else if (opt == "Set") {
      std::string name = c.GetText("输入要置为当前的图层名或 <选择对象>: ", true);
      if (name.empty()) continue;
      const Layer* l = db.layers().find(name);
      if (!l)
        c.Print("找不到图层“" + name + "”。");
      else if (l->frozen())
        c.Print("不能将冻结图层置为当前。");
      else
        db.setVariable("CLAYER", VarValue(l->name.str()));
    } else if (opt == "New") {
      std::string list = c.GetText("输入新图层的名称列表: ", true);
      std::stringstream ss(list);
      for (std::string name; std::getline(ss, name, ',');)
        if (ValidLayerName(name))
          db.addLayer(name);
        else if (!name.empty())
          c.Print("图层名无效: " + name);
    } else if (opt == "ON" || opt == "OFF" || opt == "Freeze" || opt == "Thaw" || opt == "LOck" || opt == "Unlock") {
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
        const bool isCurrent = l->name.sameNoCase(current());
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
    } else if (opt == "Color") {
      Request r;
      r.prompt = "输入颜色名或编号 (1-255): ";
      r.number = r.integer = true;
      r.allowEnter = false;
      Reply a = c.Ask(r);
      if (a.number < 1 || a.number > 255) {
        c.Print("颜色号无效。");
        continue;
      }
      std::string list = c.GetText(
          "输入颜色为 " + std::to_string(static_cast<int>(a.number)) + " 的图层名列表 <" + current() + ">: ", true);
      if (list.empty()) list = current();
      for (Layer* l : LayersMatching(db, list)) l->setColor(static_cast<std::int16_t>(a.number));
    } else if (opt == "Ltype") {
      std::string lt = c.GetText("输入已加载的线型名或 [?] <Continuous>: ", true);
      if (lt.empty()) lt = "Continuous";
      const Linetype* rec = db.linetypes().find(lt);
      if (!rec) {
        c.Print("找不到线型“" + lt + "”。");
        continue;
      }
      std::string list = c.GetText("输入使用线型 " + rec->name.str() + " 的图层名列表 <" + current() + ">: ", true);
      if (list.empty()) list = current();
      for (Layer* l : LayersMatching(db, list)) l->linetype = rec->name;
    } else if (opt == "?") {
      for (const auto& l : db.layers())
        c.Print(l->name.str() + (l->off ? "  关" : "  开") + (l->frozen() ? "  冻结" : "") +
                (l->locked() ? "  锁定" : "") + "  " + std::to_string(l->color) + "  " + l->linetype.str());
    } else {
      c.Print("该选项不可用。");
    }
  }
}

}  // namespace

void RegisterLayerCommands(CommandRegistry& r) { r.Add({"-LAYER"}, LayerCommand); }

}  // namespace dravik::cad
