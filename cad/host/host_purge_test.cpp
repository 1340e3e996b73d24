// The purge removes only what nothing names.  A drawing made by the
// independent DXF library holds records each named by one kind of thing
// only (ezdxf_purge.py lists them: an attribute's layer and style, an
// MTEXT's style, a dimension style's text style and arrow block, a
// viewport's frozen layer ...) and records nothing names; that library
// reads what the purge saved and finds every name and pointer defined.
#include <gtest/gtest.h>

#include <sstream>

#include "cad/cad_testutil.h"
#include "cad/db/record_references.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::cad {
namespace {

const char* const kScript = DRAVIK_TEST_DATA_DIR "/ezdxf_purge.py";

struct PurgeCase {
  // what: the one thing naming it, "-" nothing, "owns-objects" nothing but
  // it owns an extension dictionary
  std::string kind, name, what;
  std::string state;  // of a check: "kept" or "gone"
  bool named() const { return what != "-" && what != "owns-objects"; }
};

// "KIND NAME WHAT [STATE]", the listing of the cases and of their check.
PurgeCase ParseCase(const std::string& line, bool withState) {
  PurgeCase c;
  std::istringstream words(line);
  words >> c.kind >> c.name;
  std::getline(words >> std::ws, c.what);
  if (withState) {
    const auto blank = c.what.rfind(' ');
    c.state = c.what.substr(blank + 1);
    c.what.resize(blank);
  }
  return c;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The drawing of a version: R2018, or R12, which names by name what later
// versions point to (a dimension style's arrow block).
const char* const kVersions[] = {"R2018", "R12"};

std::string MakeDrawing(const testsupport::TempDir& tmp, const std::string& version) {
  const std::string path = tmp.str() + "/purge_" + version + ".dxf";
  int rc = -1;
  const std::string made = testsupport::RunOracle(kScript, {"make", path, version}, &rc, true);
  EXPECT_EQ(rc, 0) << made;
  return path;
}

TEST(NamedRecords, EveryKindThatNamesARecordIsSeen) {
  const testsupport::TempDir tmp("dravik_named_records");
  for (const std::string version : kVersions) {
    SCOPED_TRACE(version);
    const std::unique_ptr<Drawing> d = readDxfFile(MakeDrawing(tmp, version));
    const NamedRecords named(*d);
    int rc = -1;
    const std::vector<std::string> listed = Lines(testsupport::RunOracle(kScript, {"cases", version}, &rc));
    ASSERT_EQ(rc, 0);
    ASSERT_GT(listed.size(), 5u);
    for (const std::string& line : listed) {
      const PurgeCase c = ParseCase(line, false);
      bool found = false, isNamed = false;
      if (c.kind == "block") {
        const BlockDef* b = d->blocks().find(c.name);
        found = b != nullptr;
        isNamed = b && named.named(*b);
      } else {
        const auto [rec, kind] =
            c.kind == "layer" ? std::pair<const TableRecord*, RecordKind>{d->layers().find(c.name), RecordKind::Layer}
            : c.kind == "style"
                ? std::pair<const TableRecord*, RecordKind>{d->textStyles().find(c.name), RecordKind::TextStyle}
            : c.kind == "linetype"
                ? std::pair<const TableRecord*, RecordKind>{d->linetypes().find(c.name), RecordKind::Linetype}
                : std::pair<const TableRecord*, RecordKind>{d->dimStyles().find(c.name), RecordKind::DimStyle};
        found = rec != nullptr;
        isNamed = rec && named.named(kind, *rec);
      }
      ASSERT_TRUE(found) << line;
      // What a block nothing inserts holds names what it names too.
      EXPECT_EQ(isNamed, c.named()) << line;
    }
  }
}

// The check of a saved drawing: the audit fixes nothing, no name or pointer
// names nothing, and each case's record is there or gone as `kept` says.
template <class Kept>
void ExpectChecked(const std::string& path, const std::string& version, Kept kept, const std::string& when) {
  int rc = -1;
  const std::vector<std::string> lines = Lines(testsupport::RunOracle(kScript, {"check", path, version}, &rc, true));
  ASSERT_EQ(rc, 0) << when;
  ASSERT_FALSE(lines.empty()) << when;
  EXPECT_EQ(lines.front(), "audit errors 0 fixes 0") << when;
  int cases = 0;
  for (const std::string& line : lines) {
    if (line.rfind("case ", 0) != 0) {
      EXPECT_EQ(line.rfind("audit errors", 0), 0u) << when << ": " << line;
      continue;
    }
    const PurgeCase c = ParseCase(line.substr(5), true);
    EXPECT_EQ(c.state, kept(c) ? "kept" : "gone") << when << ": " << line;
    ++cases;
  }
  EXPECT_GT(cases, 5) << when;
}

TEST(PurgeAll, RemovesOnlyWhatNothingNames) {
  const testsupport::TempDir tmp("dravik_purge_all");
  // Linetypes and dimension styles are not purged.
  auto purged = [](const PurgeCase& c) { return c.kind == "layer" || c.kind == "style" || c.kind == "block"; };
  for (const std::string version : kVersions) {
    SCOPED_TRACE(version);
    const std::string in = MakeDrawing(tmp, version);
    ExpectChecked(
        in, version, [](const PurgeCase&) { return true; }, "as made");

    ScriptedUser user;
    CadServer server(user);
    server.Start()->OpenDrawing(readDxfFile(in), in);
    host::SetApplicationServer(&server);
    auto doc = server.Session()->ActiveDocument();

    doc->PurgeAll();
    const std::string once = tmp.str() + "/once_" + version + ".dxf";
    doc->SaveAs(once);
    // One pass: what only a block purged now names goes at the next purge.
    ExpectChecked(
        once, version, [&](const PurgeCase& c) { return !purged(c) || c.what != "-"; }, "once");

    doc->PurgeAll();
    const std::string twice = tmp.str() + "/twice_" + version + ".dxf";
    doc->SaveAs(twice);
    ExpectChecked(
        twice, version, [&](const PurgeCase& c) { return !purged(c) || (c.what != "-" && c.what != "unused-block"); },
        "twice");
    host::SetApplicationServer(nullptr);
  }
}

// An entity of a purged block is gone with it: its handle names nothing,
// also once the handles were looked up before the purge.
TEST(PurgeAll, EntitiesOfAPurgedBlockLeaveWithIt) {
  ScriptedUser user;
  CadServer server(user);
  server.Start()->NewDrawing();
  host::SetApplicationServer(&server);
  auto doc = server.Session()->ActiveDocument();
  auto block = doc->Blocks().Add({0, 0, 0}, "UNUSED");
  const std::string line = block->AddLine({0, 0, 0}, {1, 1, 0})->Handle();
  EXPECT_EQ(doc->HandleToObject(line)->ObjectName(), "AcDbLine");
  doc->PurgeAll();
  EXPECT_THROW(doc->Blocks().Item("UNUSED"), host::HostError);
  try {
    doc->HandleToObject(line);
    ADD_FAILURE() << "the line of the purged block is found";
  } catch (const host::HostError& e) {
    EXPECT_EQ(e.code(), host::kKeyNotFound);
  }
  host::SetApplicationServer(nullptr);
}

}  // namespace
}  // namespace dravik::cad
