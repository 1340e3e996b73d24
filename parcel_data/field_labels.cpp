#include "parcel_data/field_labels.h"

#include <cmath>

#include "parcel_geometry/parcel_xdata.h"
#include "shell/command_steps.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "survey/azimuth.h"

namespace dravik::parcel_data {

namespace {

using parcel_geometry::kCentroidLabelLayer;
using parcel_geometry::kPickedLabelLayer;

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
  if (const auto centre = PolygonCentroid(xy); centre && InsideParcel(xy, *centre)) {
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

std::optional<host::Point3> PolygonCentroid(const std::vector<double>& xy) {
  const std::size_t n = xy.size() / 2;
  if (n < 3) return std::nullopt;
  double sumC = 0, sumX = 0, sumY = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t k = (j + 1) % n;
    const double xj = xy[2 * j], yj = xy[2 * j + 1], xk = xy[2 * k], yk = xy[2 * k + 1];
    const double c = yj * xk - yk * xj;
    sumC += c;
    sumX += (xj + xk) * c;
    sumY += (yj + yk) * c;
  }
  const double area = sumC / 2;
  if (area == 0 || !std::isfinite(area)) return std::nullopt;
  return host::Point3{sumX / 6 / area, sumY / 6 / area, 0};
}

bool InsideParcel(const std::vector<double>& xy, const host::Point3& p) {
  const std::size_t n = xy.size() / 2;
  if (n == 0) return false;
  // North first, as survey axes have it: the vertices' y values are the
  // first list, the closing vertex repeats the first.
  std::vector<double> ys, xs;
  for (std::size_t j = 0; j <= n; ++j) {
    xs.push_back(xy[2 * (j % n)]);
    ys.push_back(xy[2 * (j % n) + 1]);
  }
  return survey::PointInPolygon(static_cast<int>(n), ys, xs, p.y, p.x);
}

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
