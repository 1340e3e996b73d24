#include "parcel_data/field_labels.h"

#include "parcel_geometry/parcel_outline.h"
#include "parcel_geometry/parcel_xdata.h"
#include "shell/command_steps.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::parcel_data {

namespace {

using parcel_geometry::InsideOutline;
using parcel_geometry::kCentroidLabelLayer;
using parcel_geometry::kPickedLabelLayer;
using parcel_geometry::OutlineCentroid;

// The parcels the user picks: lightweight polylines on any layer.
host::Entities PickParcels() {
  host::SelectionSetPtr set = shell::RecreateSelectionSet("text");
  host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
  return shell::SelectOnScreen(set, shell::Filter(0, std::string("LWPOLYLINE")));
}

// A label of `text` middle-centred at p, on `layer` when the drawing has it
// (else on the current layer).
void AddLabel(const host::DocumentPtr& doc, const std::string& text, const host::Point3& p, const char* layer) {
  host::ResumeNext step;
  auto label = step.value([&] { return doc->ModelSpace()->AddText(text, p, kFieldLabelHeight); });
  if (!label || !*label) return;
  step([&] { (*label)->SetAlignment(host::Alignment::MiddleCenter); });
  step([&] { (*label)->SetTextAlignmentPoint(p); });
  step([&] { (*label)->SetLayer(layer); });
}

// Labels one parcel with item k of its record; a parcel without that item
// gets no label.
void LabelParcel(const host::DocumentPtr& doc, const host::EntityPtr& parcel, int k) {
  host::ResumeNext step;
  const auto color = step.value([&] { return parcel->Color(); });
  const auto width = step.value([&] { return parcel->ConstantWidth(); });
  shell::ZoomToEntity(parcel, 0);
  const auto text = parcel_geometry::ParcelXData::Read(parcel).Item(k);
  if (!text) return;
  const std::vector<double> xy = step.value([&] { return parcel->Coordinates(); }).value_or(std::vector<double>{});

  // At the centroid when it lies inside the parcel.
  if (const auto centre = OutlineCentroid(xy); centre && InsideOutline(xy, *centre)) {
    AddLabel(doc, *text, *centre, kCentroidLabelLayer);
    return;
  }

  // Otherwise where the user says, the parcel shown meanwhile; Esc skips it.
  step([&] { parcel->SetColor(kAskingColor); });
  step([&] { parcel->SetConstantWidth(kAskingWidth); });
  const auto at = shell::PickPoint(doc, kLabelPointPrompt);
  if (at) AddLabel(doc, *text, {at->x, at->y, 0}, kPickedLabelLayer);
  step([&] { parcel->SetConstantWidth(width.value_or(0)); });
  if (color) step([&] { parcel->SetColor(*color); });
}

}  // namespace

void LabelParcelsByField() {
  const host::DocumentPtr doc = shell::ConnectedDocument();
  if (!doc) return;
  host::ResumeNext step;
  const host::Entities parcels = PickParcels();
  step([&] { doc->Layers().Add(kPickedLabelLayer); });

  // The item number; Esc or Enter ends the command.
  const auto k = step.value([&] { return doc->Utility().GetInteger(kFieldNumberPrompt); });
  if (!k) return;

  for (const host::EntityPtr& parcel : parcels) LabelParcel(doc, parcel, *k);
}

}  // namespace dravik::parcel_data
