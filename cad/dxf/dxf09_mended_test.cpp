// What the reader mends and says so: names that differ only by case, numbers
// that are none, values out of their range; and an R12 file that carries
// the objects of later releases saves as a file other readers take whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "testsupport/files.h"

namespace dravik::cad {
namespace {

namespace fs = std::filesystem;

std::string reported(const LoadReport& r) {
  std::string s;
  for (const auto& i : r.fixed) s += i.message + "\n";
  return s;
}

// ezdxf's strict reading and audit, and GDAL, of a saved drawing
std::string oracleCheck(const Drawing& d) {
  testsupport::TempDir dir("dravik-mended");
  const fs::path saved = dir / "saved.dxf";
  writeDxfFile(d, saved.string());
  return testsupport::RunOracle(fs::path(DRAVIK_TEST_DATA_DIR) / "ezdxf_oracle.py", {"check", saved.string()});
}

const char* const kHead = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";

TEST(Mended, NamesThatDifferOnlyByCaseAreBothKept) {
  const std::string text =
      std::string(kHead) +
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n70\n2\n"
      "0\nSTYLE\n2\nSt\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\na.shx\n4\n\n"
      "0\nSTYLE\n2\nST\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\nb.shx\n4\n\n"
      "0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n8\n0\n2\nBlk\n70\n0\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
      "0\nENDBLK\n8\n0\n"
      "0\nBLOCK\n8\n0\n2\nBLK\n70\n0\n10\n0\n20\n0\n30\n0\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n"
      "0\nENDBLK\n8\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nINSERT\n8\n0\n2\nBlk\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nBLK\n10\n5\n20\n0\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\nx\n7\nST\n0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  const BlockDef* first = d->blocks().find("Blk");
  const BlockDef* second = d->blocks().find("BLK_2");
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->entities.size(), 1u);
  ASSERT_EQ(second->entities.size(), 1u);
  EXPECT_EQ(first->entities[0]->type(), EntityType::Line);
  EXPECT_EQ(second->entities[0]->type(), EntityType::Circle);
  std::vector<std::string> inserted, styles;
  for (const Entity& e : d->modelSpace()) {
    if (e.type() == EntityType::Insert) inserted.push_back(static_cast<const Insert&>(e).blockName.str());
    if (e.type() == EntityType::Text) styles.push_back(static_cast<const Text&>(e).style.str());
  }
  EXPECT_EQ(inserted, (std::vector<std::string>{"Blk", "BLK_2"}));
  EXPECT_EQ(styles, (std::vector<std::string>{"ST_2"}));
  const TextStyle* st = d->textStyles().find("ST_2");
  ASSERT_TRUE(st);
  EXPECT_EQ(st->font, "b.shx");
  EXPECT_EQ(d->textStyles().find("St")->font, "a.shx");
  const std::string said = reported(report);
  EXPECT_NE(said.find("块“BLK”与“Blk”仅大小写不同，改名为“BLK_2”"), std::string::npos) << said;
  EXPECT_NE(said.find("文字样式“ST”与“St”仅大小写不同，改名为“ST_2”"), std::string::npos) << said;
}

// A number that is none, in a type kept as its tags, is read as 0 and
// reported as in a modelled one; an MTEXT's attachment point outside 1 to
// 9 is one of the nine.  The saved file is one ezdxf reads strictly.
TEST(Mended, EveryDamagedNumberIsMendedAndReported) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nMTEXT\n5\n20\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n0x10\n20\n6.0\n30\n0.0\n40\n2.5\n71\n-"
      "2147483648\n1\nx\n"
      "0\nELLIPSE\n5\n21\n100\nAcDbEntity\n8\n0\n100\nAcDbEllipse\n10\n0\n20\n0\n30\n0\n11\n5\n21\n0\n31\n0\n"
      "40\n-inf\n41\n0\n42\n6.283185307179586\n"
      "0\nRAY\n5\n22\n100\nAcDbEntity\n8\n0\n100\nAcDbRay\n10\n1\n20\n2\n30\n\n11\n1\n21\n0\n31\n0\n"
      "0\nXLINE\n5\n23\n100\nAcDbEntity\n8\n0\n100\nAcDbXline\n10\n1\n20\n2\n30\n0\n11\n0\n21\n1\n31\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  const std::string said = reported(report);
  for (const char* line : {"第 25 行: 数值“0x10”无效，按 0 读入", "数值“-inf”无效，按 0 读入", "数值“”无效，按 0 读入",
                           "MTEXT 的组码 71 值“-2147483648”超出范围 1…9，按 1 读入"})
    EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
  const std::string check = oracleCheck(*d);
  EXPECT_EQ(check.find("refused"), std::string::npos) << check;
  EXPECT_NE(check.find("ezdxf ELLIPSE:1 MTEXT:1 RAY:1 XLINE:1"), std::string::npos) << check;
}

// An R12 file carrying OBJECTS and a BLOCK_RECORD table (as a small DXF
// library writes it: no markers, no owners) saves as a file whose
// dictionaries and records ezdxf's audit has nothing to repair in.
TEST(Mended, AnR12FileWithObjectsSavesWhole) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n70\n2\n"
      "0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n0\nBLOCK_RECORD\n5\n1B\n2\n*Paper_Space\n0\nENDTAB\n"
      "0\nTABLE\n2\nLAYER\n5\n2\n70\n1\n0\nLAYER\n5\n10\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n5\n20\n8\n0\n2\n*Model_Space\n70\n0\n10\n0\n20\n0\n30\n0\n3\n*Model_"
      "Space\n1\n\n"
      "0\nENDBLK\n5\n21\n8\n0\n"
      "0\nBLOCK\n5\n1C\n8\n0\n2\n*Paper_Space\n70\n0\n10\n0\n20\n0\n30\n0\n3\n*Paper_Space\n1\n\n"
      "0\nENDBLK\n5\n1D\n8\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n30\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n3\nACAD_GROUP\n350\nD\n"
      "0\nDICTIONARY\n5\nD\n0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  const std::string check = oracleCheck(*d);
  EXPECT_EQ(check.find("audit fixed"), std::string::npos) << check;
  EXPECT_EQ(check.find("audit error"), std::string::npos) << check;
  EXPECT_EQ(check.find("refused"), std::string::npos) << check;
  EXPECT_EQ(check.find("dangling"), std::string::npos) << check;
}

}  // namespace
}  // namespace dravik::cad
