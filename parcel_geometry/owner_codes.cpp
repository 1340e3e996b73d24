/*
 * Looks up the owner names recorded on parcels in a comma-separated table and writes the codes
 * found back to the parcels. The table is read first, because without it no parcel may be touched.
 * Each selected parcel's owner text then goes through CodesFor, which yields either the complete
 * code text or the names it could not find. Parcels left without a code are gathered into one
 * report, shown at the end. Both commands share this path and differ in their layers and in one
 * flag, which picks the matching rule and the handling of colour.
 */
#include "parcel_geometry/owner_codes.h"

#include "parcel_geometry/parcel_xdata.h"
#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"

namespace dravik::parcel_geometry {

namespace basic = platform::basic;

CodeTable CodeTable::FromLines(const std::vector<std::string>& lines) {
  std::vector<CodeTableLine> out;
  for (const std::string& line : lines) {
    const auto fields = basic::Split(line, ",");
    if (fields.empty()) continue;  // an empty line has no field 1
    CodeTableLine l{basic::Trim(fields[0]), std::nullopt};
    if (fields.size() >= 2) l.code = basic::Trim(fields[1]);
    out.push_back(std::move(l));
  }
  return CodeTable(std::move(out));
}

std::vector<std::string> CodeTable::CodesOf(std::string_view name) const {
  std::vector<std::string> codes;
  for (const auto& l : lines_)
    if (l.name == name && l.code) codes.push_back(*l.code);
  return codes;
}

std::optional<std::string> CodesFor(const CodeTable& table, std::string_view ownerText, bool whole,
                                    std::vector<std::string>* missing) {
  const std::string owners = basic::Trim(ownerText);
  std::vector<std::string> names;
  if (whole) {
    if (!owners.empty()) names.push_back(owners);
  } else {
    names = SplitOwners(owners);
  }
  std::string joined;
  // No names at all counts as incomplete, so an empty owner text gives nullopt with nothing added
  // to missing.
  bool complete = !names.empty();
  for (const std::string& name : names) {
    const auto codes = table.CodesOf(name);
    if (codes.empty()) {
      complete = false;
      // The loop goes on after a miss so that the report can list every unknown name, not just the
      // first.
      if (missing) missing->push_back(name);
      continue;
    }
    if (whole) {
      joined = codes.back();
      continue;
    }
    // The separator goes in front of each code but the first: 丙 with 12345 and 11111, then 丁 with
    // 67890, give 12345/11111/67890.
    for (const auto& c : codes) joined += (joined.empty() ? "" : "/") + c;
  }
  if (!complete) return std::nullopt;
  return joined;
}

namespace {

// A handle that cannot be read becomes "?", so the parcel still gets its line in the report.
std::string Handle(const host::EntityPtr& e) {
  host::ResumeNext step;
  return step.value([&] { return e->Handle(); }).value_or("?");
}

void NamesToCodes(const char* layers, bool secondVersion) {
  const auto doc = shell::ConnectedDocument(shell::kNoVisibleConnect);
  if (!doc) return;
  const host::Entities parcels = shell::SelectAll("SS1", ParcelFilter(layers));

  std::vector<std::string> report;
  std::string error;
  const auto lines = platform::ReadTextLines(platform::NativePath(kOrganisationCodeTable), &error);
  if (!lines) {
    // Without the table no code is known: every parcel keeps its codes.
    report.push_back(std::string("无法读取经济组织代码对照表：") + kOrganisationCodeTable);
    if (!error.empty()) report.push_back("原因：" + error);
    report.push_back("以下宗地的代码未改动：");
    for (const auto& parcel : parcels) {
      const std::string owner = ParcelXData::Read(parcel).TrimmedItem(kItemOwnerNames).value_or("");
      report.push_back("宗地 " + Handle(parcel) + "  权利人：" + owner);
    }
    shell::NotepadReport(report);
    // The command did none of its work: whoever runs it is told, beside the
    // report the user reads.
    platform::NoteMissingFile(kOrganisationCodeTable, error);
    return;
  }
  const CodeTable table = CodeTable::FromLines(*lines);

  // Each step that fails is skipped on its own and the next runs: a parcel
  // on a locked layer keeps its record and colour and is still updated.
  host::ResumeNext step;
  for (const auto& parcel : parcels) {
    ParcelXData record = ParcelXData::Read(parcel);
    const auto owner = record.TrimmedItem(kItemOwnerNames);
    std::vector<std::string> missing;
    // The first version takes the whole text as one name, hence the negated flag. A record without
    // an owner item skips the lookup and leaves missing empty.
    const auto codes = owner ? CodesFor(table, *owner, !secondVersion, &missing) : std::nullopt;
    if (!codes) {
      std::string why = !owner || owner->empty() ? std::string("没有权利人名称") : "对照表中没有：";
      for (std::size_t i = 0; i < missing.size(); ++i) why += (i ? "、" : "") + missing[i];
      report.push_back("宗地 " + Handle(parcel) + "  权利人：" + owner.value_or("") + "  " + why);
      // The second version also colours a parcel it could not code, so there the colour alone does
      // not show that a code was written.
      if (secondVersion) {
        step([&] { parcel->SetColor(1); });
        step([&] { parcel->Update(); });
      }
      continue;
    }
    record.Set(kItemOrganisationCode, *codes);
    // Both short forms are cut from the joined text, not from each code, so a short first code
    // lets the separator in: 12345/67890 gives 12345/ and 12345/678.
    record.Set(kItemOrganisationCode6, basic::Left(*codes, 6));
    record.Set(kItemOrganisationCode9, basic::Left(*codes, 9));
    record.Write(parcel);
    step([&] { parcel->SetColor(1); });
    if (secondVersion) step([&] { parcel->Update(); });
  }
  // The heading goes in last because an empty report means that no selected parcel was left out,
  // and then nothing is shown.
  if (!report.empty()) {
    report.insert(report.begin(), "以下宗地的代码未改动：");
    shell::NotepadReport(report);
  }
}

}  // namespace

void OwnerNamesToCodes() { NamesToCodes(kOwnerCodeLayers, false); }

void OwnerNamesToCodes2() { NamesToCodes(kOwnerCodeLayers2, true); }

}  // namespace dravik::parcel_geometry
