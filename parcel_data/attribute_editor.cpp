#include "parcel_data/attribute_editor.h"

#include <algorithm>
#include <cctype>

#include "parcel_geometry/parcel_xdata.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_text.h"

namespace dravik::parcel_data {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

constexpr const char* kTitle = "提示";

void Notice(const std::string& text, Icon icon = Icon::Critical) { platform::MsgBox(text, icon, Buttons::Ok, kTitle); }

// ---- the form ----------------------------------------------------------------

// Every box enabled, empty and in the window colour.
void ResetBoxes(AttributeForm& form) {
  for (int i = kFirstFieldBox; i <= kNotesBox; ++i) {
    form.boxes[i].clear();
    form.enabled[i] = true;
    form.shade[i] = BoxShade::Window;
  }
}

void DisableBox(AttributeForm& form, int box) {
  form.enabled[box] = false;
  form.shade[box] = BoxShade::ReadOnly;
}

// The record size the editor shows; nullopt when the caption is no whole
// number a record can be written with.
std::optional<int> ShownRecordSize(const AttributeForm& form) {
  const std::string text = platform::basic::Trim(form.label2[2]);
  if (text.empty() || text.size() > 4 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  const int size = std::stoi(text);
  if (size < kMinRecordSize) return std::nullopt;
  return size;
}

// ---- the loaded parcel ---------------------------------------------------------

bool IsPolyline(const host::EntityPtr& entity) {
  const std::string kind = entity->ObjectName();
  return kind == "AcDbPolyline" || kind == "AcDb2dPolyline";
}

// The loaded parcel, when the drawing it was picked in is the active one and
// it is still there and still a polyline; nullptr otherwise.
host::EntityPtr CurrentParcel(const AttributeForm& form, const host::DocumentPtr& doc) {
  if (!form.loaded || !doc) return nullptr;
  const LoadedParcel& p = *form.loaded;
  if (platform::basic::Trim(form.label2[1]) != p.handle) return nullptr;
  host::ResumeNext step;
  const bool same = step.value([&] {
                          return doc->Name() == p.drawingName && doc->FullName() == p.drawingPath &&
                                 !p.entity->Erased() && p.entity->Handle() == p.handle &&
                                 doc->HandleToObject(p.handle)->Handle() == p.handle && IsPolyline(p.entity);
                        })
                        .value_or(false);
  return same ? p.entity : nullptr;
}

// Whether a pick is the parcel already loaded (picked again in the same
// drawing).
bool IsLoaded(const AttributeForm& form, const host::DocumentPtr& doc, const host::EntityPtr& entity) {
  if (!form.loaded || !doc || !entity) return false;
  host::ResumeNext step;
  return step
      .value([&] {
        return doc->Name() == form.loaded->drawingName && doc->FullName() == form.loaded->drawingPath &&
               entity->Handle() == form.loaded->handle;
      })
      .value_or(false);
}

void PutWidthBack(const LoadedParcel& parcel) {
  if (!parcel.width) return;
  host::ResumeNext step;
  step([&] {
    if (!parcel.entity->Erased()) parcel.entity->SetConstantWidth(*parcel.width);
  });
}

// ---- saving ----------------------------------------------------------------------

// Whether the user agrees to drop the items a smaller record has no room for.
bool AgreeToDrop(const std::vector<int>& dropped) {
  if (dropped.empty()) return true;
  const std::string text = "所选界线类型的属性项比该界线原有的少，原有的第" + std::to_string(dropped.front()) + "至" +
                           std::to_string(dropped.back()) + "项中的内容将被删除。\r\n是否继续修改？";
  return platform::MsgBox(text, Icon::Question, Buttons::YesNo, kTitle) == Answer::Yes;
}

// The parcel's crosshatch through the CAD's own hatch command; the new hatch
// takes the save layer and its colour.  A hatch is recoloured only when the
// command made exactly one new entity and it is a hatch.
void Crosshatch(const host::EntityPtr& parcel, const char* saveLayer) {
  host::ResumeNext step;
  const host::DocumentPtr doc = step.value([] { return host::AutoAcadApp().ActiveDocument(); }).value_or(nullptr);
  auto modelSpace = doc ? step.value([&] { return doc->ModelSpace(); }) : std::nullopt;
  if (!modelSpace) return;
  const int before = step.value([&] { return (*modelSpace)->Count(); }).value_or(-1);
  const auto command = step.value([&] { return kHatchCommand + shell::MaiMod::HandentExpr(parcel) + "\r\r"; });
  if (before < 0 || !command || !shell::Send(doc, *command)) {
    Notice(kNoHatchText, Icon::Exclamation);
    return;
  }
  const int after = step.value([&] { return (*modelSpace)->Count(); }).value_or(before);
  auto hatch = after == before + 1 ? step.value([&] { return (*modelSpace)->Item(after - 1); }) : std::nullopt;
  if (!hatch || !*hatch || step.value([&] { return (*hatch)->ObjectName(); }).value_or("") != "AcDbHatch") {
    Notice(kNoHatchText, Icon::Exclamation);
    return;
  }
  step([&] { (*hatch)->SetColor(kHatchColor); });
  step([&] { (*hatch)->SetLayer(saveLayer); });
}

// Empties the editor for the next parcel; the group, the captions and the
// boxes' states stay.
void ClearAfterSave(AttributeForm& form) {
  for (auto& caption : form.label2) caption.clear();
  for (int i = kFirstFieldBox; i <= kNotesBox; ++i) form.boxes[i].clear();
  form.loaded.reset();
}

}  // namespace

AttributeForm AttributeForm::Opening() {
  AttributeForm form;
  form.label2 = {"图层", "句柄", "属性"};
  const ParcelFieldTable& cadastre = FieldTable(ParcelLayerGroup::Cadastre);
  for (int r = 0; r < kMaxRows; ++r) form.label1[r] = shell::MaiMod::GetCommaField(cadastre[r], 1);
  form.label1[kMaxRows] = "界线记事";
  ResetBoxes(form);
  form.shade[kNotesBox] = BoxShade::Notes;
  return form;
}

void ChooseGroup(AttributeForm& form, ParcelLayerGroup group) {
  form.group = group;
  ResetBoxes(form);
  for (int r = 0; r < kMaxRows; ++r) form.label1[r].clear();
  const ParcelFieldTable& table = FieldTable(group);
  const int rows = static_cast<int>(table.size());
  for (int r = 0; r < rows; ++r) {
    form.label1[r] = RowCaption(table[r]);
    if (RowReadOnly(table[r])) DisableBox(form, r + kFirstFieldBox);
  }
  for (int box = rows + kFirstFieldBox; box <= kLastFieldBox; ++box) DisableBox(form, box);
  form.label2[2] = std::to_string(RecordSize(group));
}

void LoadParcel(AttributeForm& form) {
  // Connect; from here on a failing step is skipped.
  const host::DocumentPtr doc = shell::ConnectedDocument();
  if (!doc) return;
  host::ResumeNext step;

  // Pick the parcel.  A failed or cancelled pick forgets the parcel loaded
  // before, so that no save can write into it by mistake.
  const host::EntityPtr entity = shell::PickEntity(doc, kPickParcelPrompt);
  std::optional<double> width;
  if (IsLoaded(form, doc, entity)) {
    width = form.loaded->width;  // picked again: it is marked already
  } else {
    ReleaseParcel(form);
    if (entity) width = step.value([&] { return entity->ConstantWidth(); });
  }
  form.loaded.reset();
  form.label2[1].clear();

  // Mark it, and show its layer.
  if (entity) step([&] { entity->SetConstantWidth(kLoadedParcelWidth); });
  form.label2[0] = entity ? step.value([&] { return entity->Layer(); }).value_or("") : "";
  ResetBoxes(form);

  // Its group, from the layer; without one the user chooses by hand.
  if (const auto group = GroupOfLayer(form.label2[0])) {
    ChooseGroup(form, *group);
  } else {
    Notice(kNoGroupLayerText);
    form.group.reset();
  }
  if (!entity) return;

  // The record, into the boxes by item number.
  const host::XDataArrays record = parcel_geometry::ParcelXData::Read(entity).Arrays();
  const auto handle = step.value([&] { return entity->Handle(); });
  if (!handle) return;
  form.label2[1] = *handle;
  form.boxes = BoxesFromRecord(record);
  form.loaded = LoadedParcel{entity, step.value([&] { return doc->Name(); }).value_or(""),
                             step.value([&] { return doc->FullName(); }).value_or(""), *handle, width};
}

void SaveParcel(AttributeForm& form) {
  const host::DocumentPtr doc = shell::ConnectedDocument();
  if (!doc) return;
  host::ResumeNext step;

  // The parcel: the one the latest load picked, in the drawing it was
  // picked in.
  const host::EntityPtr parcel = CurrentParcel(form, doc);
  if (platform::basic::Trim(form.label2[1]).empty() || !parcel) {
    Notice(kNoEntityText);
    return;
  }
  // The group and the record size: without them nothing is written, and the
  // boxes keep what was typed.
  if (!form.group) {
    Notice(kChooseGroupText, Icon::Exclamation);
    return;
  }
  const auto recordSize = ShownRecordSize(form);
  if (!recordSize) {
    Notice(kBadRecordSizeText, Icon::Exclamation);
    return;
  }
  const char* saveLayer = SaveLayer(*form.group);

  // The record: items 0 and 1 as the parcel has them, then the boxes.
  const host::XDataArrays existing = parcel_geometry::ParcelXData::Read(parcel).Arrays();
  if (!AgreeToDrop(ItemsDroppedBySize(existing, *recordSize))) return;
  step([&] { doc->Layers().Add(saveLayer); });
  if (!shell::WriteFeatureRecord(parcel, RecordToWrite(existing, *recordSize, form.boxes))) {
    Notice(kNotWrittenText);
    return;
  }

  // The parcel on its group's layer, unmarked, in colour 7, crosshatched.
  PutWidthBack(*form.loaded);
  step([&] { parcel->SetLayer(saveLayer); });
  step([&] { parcel->SetColor(kSavedParcelColor); });
  step([&] { parcel->Update(); });
  Crosshatch(parcel, saveLayer);

  ClearAfterSave(form);
}

void ReleaseParcel(AttributeForm& form) {
  if (form.loaded) PutWidthBack(*form.loaded);
  form.loaded.reset();
}

}  // namespace dravik::parcel_data
