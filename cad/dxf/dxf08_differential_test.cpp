// A differential round trip judged by ezdxf and GDAL: drawings ezdxf makes
// with random values for every attribute of every entity type it can make
// (R12, R2000, R2010, R2018, fixed seeds), and the drawings the project
// holds, are opened as the program opens them and saved; ezdxf reads every
// attribute of every entity alike in both, its audit of the saved file
// fixes nothing, and GDAL reads the same features (testdata/ezdxf_roundtrip.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "cad/db/entity.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"
#include "testsupport/files.h"

namespace dravik::cad {
namespace {

namespace fs = std::filesystem;

const fs::path kScript = fs::path(DRAVIK_TEST_DATA_DIR) / "ezdxf_roundtrip.py";

// The random drawings, made once per test program.
const fs::path& randomDrawings() {
  static testsupport::TempDir dir("dravik-roundtrip");
  static std::once_flag made;
  std::call_once(made, [] {
    int status = 0;
    const std::string out = testsupport::RunOracle(kScript, {"make", dir.str()}, &status, true);
    ASSERT_EQ(status, 0) << out;
  });
  return dir.path();
}

// Opens and saves `in` as the program does; what ezdxf and GDAL find.
// `savedOnly`: a damaged file, which the reader mends: only what is saved
// is judged.
std::string roundTrip(const fs::path& in, bool savedOnly = false) {
  testsupport::TempDir out("dravik-roundtrip-out");
  const fs::path saved = out / in.filename().string();
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfFile(in.string(), {.lenient = true}, &report);
  writeDxfFile(*d, saved.string());
  int status = 0;
  std::vector<std::string> args{"compare", in.string(), saved.string()};
  if (savedOnly) args.push_back("--saved-only");
  std::string verdict = testsupport::RunOracle(kScript, args, &status, true);
  if (status != 0) verdict += "\n(status " + std::to_string(status) + ")";
  if (verdict != "same\n") {
    // what the open reported, to tell a reading fault from a writing one
    for (const auto& i : report.fixed) verdict += "repaired: " + i.message + "\n";
    for (const auto& i : report.unfixed) verdict += "reported: " + i.message + "\n";
  }
  return verdict;
}

class RandomDrawing : public ::testing::TestWithParam<const char*> {};

TEST_P(RandomDrawing, ComesBackFieldForField) {
  const fs::path in = randomDrawings() / (std::string("random_") + GetParam() + ".dxf");
  ASSERT_TRUE(fs::exists(in));
  EXPECT_EQ(roundTrip(in), "same\n");
}

INSTANTIATE_TEST_SUITE_P(Releases, RandomDrawing, ::testing::Values("R12", "R2000", "R2010", "R2018"));

// A sound drawing whose objects all lie at the top of the range: loading
// renumbers every one of them, and every pointer to them follows (images
// to their definitions and reactors, underlays, lines and leaders to their
// styles, layers, owners below the dictionaries), so the saved file names
// nothing that is not there and reads as the original.
TEST(RenumberedObjects, KeepWhatPointsAtThem) {
  testsupport::TempDir dir("dravik-lifted");
  const fs::path lifted = dir / "lifted.dxf";
  int status = 0;
  const std::string out = testsupport::RunOracle(
      kScript, {"lift", (randomDrawings() / "random_R2018.dxf").string(), lifted.string()}, &status, true);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(roundTrip(lifted), "same\n");
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfFile(lifted.string(), {.lenient = true}, &report);
  const fs::path saved = dir / "saved.dxf";
  writeDxfFile(*d, saved.string());
  const std::string check =
      testsupport::RunOracle(fs::path(DRAVIK_TEST_DATA_DIR) / "ezdxf_oracle.py", {"check", saved.string()}, &status);
  EXPECT_EQ(check.find("dangling"), std::string::npos) << check;
  EXPECT_EQ(check.find("duplicate"), std::string::npos) << check;
  for (const auto& i : report.fixed) EXPECT_EQ(i.message.find("缺少图像定义"), std::string::npos) << i.message;
}

// Drawings of other programs carry the codes of the common part (true
// colour, colour name, transparency, shadow mode, material, visual style)
// under AcDbEntity, before the type's own marker, on entities of every
// type and on viewports: each comes back where every reader looks for it.
// A colour then set on each (as a check, CHANGE › Color and the automation
// interface set it) is the colour every reader shows.
TEST(OtherWriters, CommonCodesComeBackAndASetColourOutweighsThem) {
  testsupport::TempDir dir("dravik-placed");
  const fs::path placed = dir / "placed.dxf";
  int status = 0;
  const std::string made = testsupport::RunOracle(
      kScript, {"place", (randomDrawings() / "random_R2018.dxf").string(), placed.string()}, &status, true);
  ASSERT_EQ(status, 0) << made;
  EXPECT_EQ(roundTrip(placed), "same\n");

  std::unique_ptr<Drawing> d = readDxfFile(placed.string(), {.lenient = true});
  std::size_t coloured = 0;
  for (const Entity& e : d->modelSpace()) coloured += e.trueColor >= 0 && !e.colorName.empty();
  EXPECT_EQ(coloured, d->modelSpace().size()) << "every entity read its true colour and colour name";
  // the colour set by CHANGE on the open drawing
  ScriptedUser user;
  CadServer server(user);
  auto session = server.Start();
  host::DocumentPtr doc = session->Documents().Open(placed.string());
  doc->SendCommand("change\rall\r\rp\rc\r1\r\r");
  const fs::path saved = dir / "coloured.dxf";
  doc->SaveAs(saved.string());
  EXPECT_EQ(testsupport::RunOracle(kScript, {"colours", saved.string(), "1"}, &status, true), "colours 0 wrong\n");
}

// The drawings the project holds: the reader's seeds (samples of each
// release and the damaged files that once broke it) and the test drawings.
class HeldDrawing : public ::testing::TestWithParam<const char*> {};

TEST_P(HeldDrawing, ComesBackFieldForField) {
  const fs::path in = fs::path(DRAVIK_SOURCE_DIR) / GetParam();
  ASSERT_TRUE(fs::exists(in)) << in;
  EXPECT_EQ(roundTrip(in, in.filename().string().starts_with("repro_")), "same\n");
}

INSTANTIATE_TEST_SUITE_P(Files, HeldDrawing,
                         ::testing::Values("fuzz/corpus/sample_R12.dxf", "fuzz/corpus/sample_R2000.dxf",
                                           "fuzz/corpus/sample_R2010.dxf", "fuzz/corpus/repro_group_code_overflow.dxf",
                                           "fuzz/corpus/repro_huge_bulge.dxf", "fuzz/corpus/repro_layout_links.dxf",
                                           "fuzz/corpus/repro_nan_values.dxf", "fuzz/corpus/repro_self_insert.dxf",
                                           "fuzz/corpus/repro_vertex_count.dxf", "cad/testdata/r12_one_polyline.dxf",
                                           "cad/testdata/r12_without_markers.dxf"));

}  // namespace
}  // namespace dravik::cad
