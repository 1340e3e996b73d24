/*
 * Collects one record per parcel from the drawing, adds the records up without touching the CAD,
 * and writes the result to a sheet. TotalAreas sits between the two halves and depends on neither,
 * so it can be tested alone. Each way out of the command after that shows one box that starts with
 * the total, followed by the reason when no table was written.
 */
#include "parcel_geometry/area_per_owner.h"

#include <algorithm>

#include "parcel_geometry/owner_text.h"
#include "parcel_geometry/parcel_xdata.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"

namespace dravik::parcel_geometry {

namespace basic = platform::basic;

namespace {

void Notice(const std::string& text) { platform::Current().boxes->Show({text, "提示", platform::Icon::Exclamation}); }

}  // namespace

AreaTotals TotalAreas(const std::vector<ParcelArea>& parcels) {
  AreaTotals totals;
  std::vector<std::string> keys;
  for (const auto& p : parcels) {
    // Each parcel is rounded before it is added, so the sums are built from four-decimal values:
    // 1234.4 gives 0.1234 and 0.4 gives 0.
    const double ha = basic::RoundHalfAway(p.squareMetres / 10000, 4);
    totals.total += ha;
    if (!p.owner) continue;
    const std::string key = basic::Trim(*p.owner);
    if (key.empty()) continue;
    const auto at = std::find(keys.begin(), keys.end(), key);
    if (at == keys.end()) {
      // keys[i] and owners[i] describe the same owner, so both lists must grow together. The key
      // is trimmed, while the name keeps the blanks of the first text.
      keys.push_back(key);
      totals.owners.push_back({ReplaceAll(*p.owner, kCooperativeWord), ha});
    } else {
      totals.owners[at - keys.begin()].hectares += ha;
    }
  }
  return totals;
}

std::string TotalText(double hectares) { return "总面积：" + basic::CStr(hectares) + "公顷。"; }

void AreaPerOwner() {
  const auto doc = shell::ConnectedDocument(shell::kFullConnect);
  std::vector<ParcelArea> parcels;
  if (doc) {
    // This goes out before the set is filled, since the set takes whatever the CAD then holds as
    // its previous selection.
    shell::Send(doc, "JJJD\r2\r0.01\r");
    if (auto set = shell::RecreateSelectionSet("text")) {
      host::ResumeNext select;
      select([&] {
        set->Select(host::SelectMode::Previous, std::nullopt, std::nullopt, ParcelFilter(kAreaPerOrganisationLayers));
      });
      for (const auto& parcel : shell::Items(set)) {
        // Each step may fail on its own (a parcel on a locked layer cannot
        // be coloured) and the next still runs: the parcel is counted.
        ParcelArea p;
        host::ResumeNext step;
        step([&] { parcel->SetColor(1); });
        if (auto owner = step.value([&] { return ParcelXData::Read(parcel).Item(kItemOwnerNames); })) p.owner = *owner;
        if (auto area = step.value([&] { return parcel->Area(); })) p.squareMetres = *area;
        parcels.push_back(std::move(p));
      }
    }
  }
  const AreaTotals totals = TotalAreas(parcels);
  std::string text = TotalText(totals.total);
  // Tested before a sheet is asked for, so that no empty sheet is added. Without a CAD the list is
  // empty too and the box reports a total of 0.
  if (totals.owners.empty()) {
    Notice(text + "\r\n没有可写入表格的权利人面积，表格未写入。");
    return;
  }
  auto sheet = platform::Current().spreadsheet->AddSheet(true, "面积统计");
  if (!sheet) {
    Notice(text + "\r\n没有打开的Excel工作簿，各权利人面积未写入表格。");
    return;
  }
  for (std::size_t i = 0; i < totals.owners.size(); ++i) {
    // Sheet rows count from 1 and there is no heading row.
    const int row = static_cast<int>(i) + 1;
    sheet->SetCell(row, 1, totals.owners[i].name);
    sheet->SetCell(row, 2, totals.owners[i].hectares);
  }
  std::string error;
  if (!sheet->Finish(&error)) {
    Notice(text + "\r\n表格无法写入：" + error);
    return;
  }
  Notice(text);
}

}  // namespace dravik::parcel_geometry
