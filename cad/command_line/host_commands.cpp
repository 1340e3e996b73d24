/*
 * Holds the layer checks that the command families share and the one entry point that registers
 * every family. Editable filters a selection through LayerLocked.
 */
#include "cad/command_line/host_commands.h"

#include "cad/db/entities.h"

namespace dravik::cad {

bool LayerLocked(const Drawing& db, const Entity& e) {
  const Layer* l = db.layers().findName(e.layer);
  // An entity whose layer is not in the table counts as unlocked.
  return l && l->locked();
}

std::vector<Entity*> Editable(CommandContext& c, const std::vector<Handle>& sel) {
  std::vector<Entity*> out;
  int locked = 0;
  // A handle that finds no entity is skipped and not counted as locked.
  for (Handle h : sel)
    if (Entity* e = c.db().entityByHandle(h)) {
      if (LayerLocked(c.db(), *e))
        ++locked;
      else
        out.push_back(e);
    }
  if (locked) c.Print(std::to_string(locked) + " 个在锁定的图层上。");
  return out;
}

bool ValidLayerName(const std::string& name) {
  return !name.empty() && name.find_first_of("<>/\\\":;?*|,=`") == std::string::npos;
}

void RegisterHostCommands(CommandRegistry& r) {
  RegisterLayerCommands(r);
  RegisterEditCommands(r);
  RegisterFileCommands(r);
  RegisterImageCommands(r);
  RegisterDrawCommands(r);
  RegisterPeditCommand(r);
  RegisterSessionCommands(r);
}

}  // namespace dravik::cad
