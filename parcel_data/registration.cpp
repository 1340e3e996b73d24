#include "parcel_data/registration.h"

#include <QApplication>
#include <functional>
#include <string>

#include "parcel_data/attribute_editor.h"
#include "parcel_data/attribute_editor_window.h"
#include "parcel_data/field_labels.h"
#include "parcel_data/parcel_points_registration.h"
#include "shell/commands.h"

namespace dravik::parcel_data {

namespace {

// ---- the attribute editor HYDJ ----

// The loaded editor, loading it first; nullptr without the window system.
HYDJ* HydjForm() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return qobject_cast<HYDJ*>(shell::DialogRegistry::Instance().Form(kHydjForm));
}

// Runs a command on the editor's form and shows the form it leaves.
void OnEditorForm(const std::function<void(AttributeForm&)>& command) {
  HYDJ* editor = HydjForm();
  if (!editor) return;
  AttributeForm form = editor->Form();
  command(form);
  editor->SetForm(form);
}

void RegisterAttributeEditor() {
  auto& commands = shell::CommandRegistry::Instance();
  shell::DialogRegistry::Instance().Register(kHydjForm, [] { return new HYDJ; });
  commands.Register("HYDJ_Command1", [](int) { OnEditorForm(LoadParcel); });
  commands.Register("HYDJ_Command2", [](int) { OnEditorForm(SaveParcel); });
  commands.Register("HYDJ_Command3", [](int) { LabelParcelsByField(); });
  commands.Register("HYDJ_Option1", [](int index) {
    if (HYDJ* editor = HydjForm(); editor && index >= 0 && index < kGroupCount) {
      editor->SelectOption(static_cast<ParcelLayerGroup>(index));
      editor->Option1_Click(index);
    }
  });
  commands.Register("HYDJ_Option2", [](int) {
    if (HYDJ* editor = HydjForm()) editor->SelectOption(std::nullopt);
  });
  // Keys typed in the 供地 boxes, reached by name as the session runner
  // names them (INDEX: the key's code); Enter moves along the boxes.
  for (int box : {13, 14, 15, 16, 17})
    commands.Register("HYDJ_Text1_" + std::to_string(box) + "_KeyPress", [box](int key) {
      if (HYDJ* editor = HydjForm()) editor->Text1_KeyPress(box, key);
    });
  // The document-number prefixes write their caption into the 文件编号 box.
  const std::pair<const char*, const char*> prefixes[] = {
      {"FCK_dov资_dov字号", "dov字[]号"},
      {"FCK_dov资_dov资号", "dov资[]号"},
  };
  for (const auto& [item, caption] : prefixes)
    commands.Register(item, [text = std::string(caption)](int) {
      if (HYDJ* editor = HydjForm()) editor->SetBoxText(17, text);
    });
}

}  // namespace

void RegisterParcelDataCommands() {
  if (!shell::FirstRegistration<RegisterParcelDataCommands>()) return;

  RegisterAttributeEditor();
  // Boundary points, coordinate lists, land-approval files and sheet drawings.
  RegisterParcelPointCommands();
}

}  // namespace dravik::parcel_data
