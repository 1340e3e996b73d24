/*
 * Binds the map checking controls to their handler functions and supplies a factory for the
 * dialog. Registration only stores callables; no check, conversion or selection runs here. A guard
 * keyed on the registering function itself comes first, so a repeated call returns before it
 * touches either registry.
 */
#include "mapcheck/registration.h"

#include "mapcheck/attribute_check.h"
#include "mapcheck/conversions.h"
#include "mapcheck/filter_selection.h"
#include "mapcheck/mapcheck_controls.h"
#include "mapcheck/mapcheck_dialog.h"
#include "mapcheck/poly_registration.h"
#include "mapcheck/qc_run.h"
#include "shell/commands.h"

namespace dravik::mapcheck {

void RegisterMapcheckCommands() {
  if (!shell::FirstRegistration<RegisterMapcheckCommands>()) return;
  auto& commands = shell::CommandRegistry::Instance();
  const shell::Registrar add(CommandName(""));
  add("Command8", QualityControlRun);
  add("Command1", AttributeDataCheck);
  add("Command7", SkeletonLayerCheck);

  add("autocad_glsz_bmsst", SelectByFeatureCode);
  add("autocad_glsz_stbz", MarkEntities);
  add("autocad_glsz_szzdwz", SelectBySpecifiedText);
  struct FixedText {
    const char* control;
    const char* value;
  };
  // These controls share SelectByText and differ only in the text: "autocad_glsz_szcs" selects by
  // "厕". Each lambda owns its string because f is gone when the command runs; the int argument is
  // ignored.
  for (const FixedText& f : {FixedText{"autocad_glsz_szjian", "建"}, FixedText{"autocad_glsz_szcs", "厕"},
                             FixedText{"autocad_glsz_szjf", "简"}, FixedText{"autocad_glsz_szpf", "破"}})
    commands.Register(CommandName(f.control), [value = std::string(f.value)](int) { SelectByText(value); });

  add("autocad_stzh_hdqlw", ThicknessToTwoDecimals);
  add("autocad_STZH_hdzss", ThicknessToCode);
  add("autocad_stzh_kzss", BlockToCode);
  add("autocad_stzh_kuantihuan", ReplaceBlock);
  add("autocad_stzh_pisxztc", CodeFileToLayers);
  add("autocad_STZH_xzd", CircleToPoint);
  RegisterPolylineChecks();

  // Each call of the factory makes a new MAPcheck, so registering creates no window.
  shell::DialogRegistry::Instance().Register(kMapcheckForm, [] { return new MAPcheck; });
}

}  // namespace dravik::mapcheck
