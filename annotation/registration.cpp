#include "annotation/registration.h"

#include <QApplication>
#include <string>

#include "annotation/annotation_dialog.h"
#include "annotation/class_assignment.h"
#include "annotation/export_layering.h"
#include "annotation/fixed_labels.h"
#include "annotation/merge.h"
#include "annotation/restyle.h"
#include "annotation/rule_classification.h"
#include "annotation/settlement_review.h"
#include "shell/commands.h"

namespace dravik::annotation {

namespace {

std::string MapcheckItem(const char* control) { return std::string("MAPcheck_") + control; }
std::string MapZJControl(const char* control) { return std::string(kMapZJForm) + "_" + control; }

// The loaded MapZJ, loading it first; nullptr without the window system.
MapZJ* MapZJForm() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return qobject_cast<MapZJ*>(shell::DialogRegistry::Instance().Form(kMapZJForm));
}

}  // namespace

void RegisterAnnotationCommands() {
  if (!shell::FirstRegistration<RegisterAnnotationCommands>()) return;
  auto& commands = shell::CommandRegistry::Instance();

  // --- MAPcheck, menu "注记" ---
  for (const AnnotationClass& c : AnnotationClassTable())
    commands.Register(MapcheckItem(c.control), [code = std::string(c.code), layer = std::string(c.layer)](int) {
      AssignAnnotationClass(code, layer);
    });
  const shell::Registrar add("MAPcheck_");
  add("autocad_zj_zjhb", MergeAnnotation);
  add("autocad_zj_jmdyzj", ReviewSettlementAnnotation);
  add("autocad_zj_szfcnumzj", NumericLayering);
  add("autocad_zj_sctmzj", ExportAnnotationStrings);
  add("autocad_zj_wenzhiguilei", ClassifyByRuleFile);

  // --- the annotation dialog MapZJ ---
  shell::DialogRegistry::Instance().Register(kMapZJForm, [] { return new MapZJ; });
  // The labels take nothing from the window: a click is the label's index.
  commands.Register(MapZJControl("Label2"), [](int index) { PlaceFixedLabel(index); });
  commands.Register(MapZJControl("Option1"), [](int index) {
    if (MapZJ* w = MapZJForm()) w->SelectOption(index);
  });
  commands.Register(MapZJControl("Command1"), [](int) {
    if (MapZJ* w = MapZJForm()) RestyleAnnotationByClass(w->SelectedOption());
  });
}

}  // namespace dravik::annotation
