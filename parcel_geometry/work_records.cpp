#include "parcel_geometry/work_records.h"

#include <string>

#include "parcel_geometry/parcel_xdata.h"
#include "platform/basic_text.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"

namespace dravik::parcel_geometry {

namespace {

// Asks for a person's name (blanks allowed) and writes it into the item of
// every selected work point.  Esc, or Enter with nothing typed, writes
// nothing: a name is never wiped by a cancelled question.
void RecordPerson(const char* question, int item) {
  const auto doc = shell::ConnectedDocument(shell::kNoVisibleConnect);
  if (!doc) return;
  const std::string layers = std::string(kWorkRecordLayer) + "," + kFutureBoundaryPointLayer;
  const host::Entities points = shell::SelectOnScreen("text", shell::Filter(0, std::string("point"), 8, layers));
  if (points.empty()) return;
  host::ResumeNext step;
  const auto name = step.value([&] { return platform::basic::Trim(doc->Utility().GetString(true, question)); });
  if (!name || name->empty()) return;
  for (const auto& point : points) {
    ParcelXData record = ParcelXData::Read(point);
    if (!record.Set(item, *name)) continue;  // a record too short keeps what it holds
    record.Write(point);
    step([&] { point->Update(); });
  }
}

}  // namespace

void BoundaryPointerRecord() { RecordPerson("指界人：", kPointItemBoundaryPointer); }

void SurveyorRecord() { RecordPerson("调查人：", kPointItemSurveyor); }

void WorkRecordPoints() {
  const auto doc = shell::ConnectedDocument(shell::kNoVisibleConnect);
  if (!doc) return;
  host::ResumeNext step;
  if (const auto layer = step.value([&] { return doc->Layers().Add(kWorkRecordLayer); }))
    step([&] { (*layer)->SetLayerOn(false); });
  while (const auto e = shell::PickEntity(doc, "选择点位")) {
    // The colour goes with the move: an entity that cannot be moved (on a
    // locked layer) keeps its layer and colour, and the next pick goes on.
    if (step([&] { e->SetLayer(kWorkRecordLayer); })) step([&] { e->SetColor(7); });
  }
}

}  // namespace dravik::parcel_geometry
