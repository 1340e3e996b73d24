// What the reader mends and says so: names that differ only by case, numbers
// that are none, values out of their range; and an R12 file that carries
// the objects of later releases saves as a file other readers take whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/dxf/record_tables.h"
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

// What the oracle said of a saved file: read whole, nothing for its audit
// to fix, no handle held twice, no pointer naming nothing.
void expectNothingToRepair(const std::string& check) {
  for (const char* fault : {"refused", "audit fixed", "audit error", "dangling", "duplicate"})
    EXPECT_EQ(check.find(fault), std::string::npos) << check;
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

// Every named table keeps two records whose names differ only by case: the
// second is renamed, once every name is known (the file's own "XX_2",
// defined after the twin, is not taken), with every reference to it (an
// entity's layer and linetype, a layer's linetype, a text's style, a
// dimension's style, an insert's block, extended data's application),
// and the report says so.  ezdxf's audit finds nothing to fix in the save.
TEST(Mended, CaseTwinsAreKeptInEveryTable) {
  struct Table {
    const char* table;
    const char* first;  // the twin and the later name are its upper case
    const char* word;
    std::string (*body)(int variant);
  };
  const Table tables[] = {
      {"VPORT", "Vp", "视口", [](int) { return std::string(); }},
      {"LTYPE", "Dsh", "线型",
       [](int v) {
         return "3\n\n72\n65\n73\n2\n40\n" + std::to_string(v + 1) + "\n49\n" + std::to_string(v) + "\n49\n-1\n";
       }},
      {"LAYER", "La", "图层",
       [](int v) { return "62\n" + std::to_string(v + 1) + "\n6\n" + (v == 1 ? "DSH" : "Dsh") + "\n"; }},
      {"STYLE", "St", "文字样式",
       [](int v) { return "40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\nf" + std::to_string(v) + ".shx\n4\n\n"; }},
      {"VIEW", "Vw", "视图", [](int v) { return "40\n" + std::to_string(v + 1) + "\n41\n1\n"; }},
      {"UCS", "Uc", "用户坐标系", [](int v) { return "10\n" + std::to_string(v) + "\n20\n0\n30\n0\n"; }},
      {"APPID", "Ap", "应用名", [](int) { return std::string(); }},
      {"DIMSTYLE", "Ds", "标注样式", [](int v) { return "40\n" + std::to_string(v + 1) + ".0\n"; }},
  };
  auto upper = [](std::string n) {
    for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return n;
  };
  std::string text = std::string(kHead) + "0\nSECTION\n2\nTABLES\n";
  for (const Table& t : tables) {
    text += "0\nTABLE\n2\n" + std::string(t.table) + "\n70\n3\n";
    const std::string names[] = {t.first, upper(t.first), upper(t.first) + "_2"};
    for (int v = 0; v < 3; ++v) text += "0\n" + std::string(t.table) + "\n2\n" + names[v] + "\n70\n0\n" + t.body(v);
    text += "0\nENDTAB\n";
  }
  text += "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
  const char* blocks[][2] = {{"Blk", "LINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"},
                             {"BLK", "CIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n"},
                             {"BLK_2", "POINT\n8\n0\n10\n0\n20\n0\n"}};
  for (const auto& b : blocks)
    text +=
        "0\nBLOCK\n8\n0\n2\n" + std::string(b[0]) + "\n70\n0\n10\n0\n20\n0\n30\n0\n0\n" + b[1] + "0\nENDBLK\n8\n0\n";
  text +=
      "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\nLA\n6\nDSH\n10\n0\n20\n0\n11\n1\n21\n1\n1001\nAP\n1000\nx\n"
      "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\nx\n7\nST\n"
      "0\nINSERT\n8\n0\n2\nBLK\n10\n5\n20\n0\n"
      "0\nLEADER\n8\n0\n3\nDS\n71\n1\n72\n0\n73\n3\n74\n0\n75\n0\n76\n2\n10\n0\n20\n0\n10\n1\n20\n1\n"
      "0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  const std::string said = reported(report);
  auto records = [](const Drawing& dr, const char* table) {
    std::vector<std::string> names;
    const std::optional<RecordType> type = recordTypeOf(table);
    withTable(dr, *type, [&](const auto& t, const auto&) {
      for (const auto& r : t) names.push_back(r->name.str());
    });
    return names;
  };
  for (const Table& t : tables) {
    const std::string twin = upper(t.first);
    const std::vector<std::string> names = records(*d, t.table);
    for (const std::string& n : {std::string(t.first), twin + "_2", twin + "_3"})
      EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << t.table << " " << n;
    EXPECT_NE(said.find(std::string(t.word) + "“" + twin + "”与“" + t.first + "”仅大小写不同，改名为“" + twin + "_3”"),
              std::string::npos)
        << said;
  }
  EXPECT_NE(said.find("块“BLK”与“Blk”仅大小写不同，改名为“BLK_3”"), std::string::npos) << said;
  ASSERT_TRUE(d->blocks().find("BLK_3") && d->blocks().find("BLK_2"));
  EXPECT_EQ(d->blocks().find("BLK_3")->entities.at(0)->type(), EntityType::Circle);
  EXPECT_EQ(d->blocks().find("BLK_2")->entities.at(0)->type(), EntityType::Point);
  EXPECT_EQ(d->layers().find("LA_3")->linetype.str(), "DSH_3");
  EXPECT_EQ(d->layers().find("La")->linetype.str(), "Dsh");
  EXPECT_EQ(d->layers().find("LA_3")->color, 2);
  EXPECT_EQ(d->textStyles().find("ST_3")->font, "f1.shx");
  const Entity& line = d->modelSpace()[0];
  EXPECT_EQ(line.layer.str(), "LA_3");
  EXPECT_EQ(line.linetype.str(), "DSH_3");
  EXPECT_TRUE(line.xdata.has("AP_3"));
  EXPECT_EQ(static_cast<const Text&>(d->modelSpace()[1]).style.str(), "ST_3");
  EXPECT_EQ(static_cast<const Insert&>(d->modelSpace()[2]).blockName.str(), "BLK_3");
  const auto& leader = static_cast<const RawEntity&>(d->modelSpace()[3]);
  EXPECT_NE(std::find(leader.tags.begin(), leader.tags.end(), RawTag{3, "DS_3"}), leader.tags.end());

  const std::string check = oracleCheck(*d);
  expectNothingToRepair(check);
  // and the save holds every record as it was kept
  std::unique_ptr<Drawing> again = readDxfString(writeDxfString(*d), {});
  for (const Table& t : tables) EXPECT_EQ(records(*again, t.table), records(*d, t.table)) << t.table;
}

// A hatch whose polyline boundary lost a vertex's Y is read without that
// vertex, and the count written is that of the vertices kept: the save is
// one we and ezdxf's strict reader read whole.
TEST(Mended, AHatchBoundaryCountsTheVerticesItKeeps) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nHATCH\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n"
      "2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n93\n4\n"
      "10\n0\n20\n0\n10\n10\n10\n10\n20\n10\n10\n0\n20\n10\n97\n0\n75\n0\n76\n1\n98\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  EXPECT_NE(reported(report).find("HATCH 30: 边界中缺少坐标的 1 个顶点已舍弃"), std::string::npos) << reported(report);
  ASSERT_EQ(d->modelSpace().size(), 1u);
  const auto& h = static_cast<const Hatch&>(d->modelSpace()[0]);
  ASSERT_FALSE(h.unparsed);
  ASSERT_EQ(h.paths.size(), 1u);
  EXPECT_EQ(h.paths[0].points.size(), 3u);
  const std::string saved = writeDxfString(*d);
  EXPECT_NE(saved.find("93\n3\n"), std::string::npos) << saved;
  LoadReport again;
  readDxfString(saved, {}, &again);
  EXPECT_TRUE(again.fixed.empty()) << reported(again);
  const std::string check = oracleCheck(*d);
  EXPECT_EQ(check.find("refused"), std::string::npos) << check;
  EXPECT_NE(check.find("ezdxf HATCH:1"), std::string::npos) << check;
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

// An R12 file whose OBJECTS section holds one DICTIONARY without a handle
// (as a solid modeller exports it): that dictionary is the root, given a
// handle; the save has no second root beside it for an audit to delete.
TEST(Mended, AnR12RootDictionaryWithoutAHandleStaysTheRoot) {
  const std::string text = std::string(kHead) +
                           "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n"
                           "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  std::size_t roots = 0;
  for (const DxfObject& o : d->objects()) roots += o.type == "DICTIONARY" && o.owner == 0;
  EXPECT_EQ(roots, 1u);
  ASSERT_FALSE(d->objects().empty());
  EXPECT_NE(d->objects().front().handle, 0u);
  EXPECT_EQ(d->rootDictionary, d->objects().front().handle);
  const std::string check = oracleCheck(*d);
  expectNothingToRepair(check);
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

// The same with the layouts and the plot style placeholder such a library
// writes, none with an owner: each is written owned by what lists it (a
// layout's block record is no owner), so that ezdxf's audit has nothing
// to repair.
TEST(Mended, AnR12FilesLayoutsAndPlaceholderAreOwnedByWhatListsThem) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n70\n2\n"
      "0\nBLOCK_RECORD\n5\n1F\n2\n*Model_Space\n340\n22\n0\nBLOCK_RECORD\n5\n1B\n2\n*Paper_Space\n340\n1E\n"
      "0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n5\n20\n8\n0\n2\n*Model_"
      "Space\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n5\n21\n8\n0\n"
      "0\nBLOCK\n5\n1C\n8\n0\n2\n*Paper_Space\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n5\n1D\n8\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n30\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nC\n100\nAcDbDictionary\n3\nACAD_GROUP\n350\nD\n3\nACAD_LAYOUT\n350\n1A\n"
      "3\nACAD_PLOTSTYLENAME\n350\nE\n"
      "0\nDICTIONARY\n5\nD\n100\nAcDbDictionary\n"
      "0\nDICTIONARY\n5\n1A\n100\nAcDbDictionary\n3\nLayout1\n350\n1E\n3\nModel\n350\n22\n"
      "0\nACDBDICTIONARYWDFLT\n5\nE\n100\nAcDbDictionary\n281\n1\n3\nNormal\n350\nF\n"
      "100\nAcDbDictionaryWithDefault\n340\nF\n"
      "0\nACDBPLACEHOLDER\n5\nF\n"
      "0\nLAYOUT\n5\n1E\n100\nAcDbPlotSettings\n1\n\n2\nnone_device\n4\n\n6\n\n40\n0\n41\n0\n42\n0\n43\n0\n44\n0\n"
      "45\n0\n46\n0\n47\n0\n48\n0\n49\n0\n140\n0\n141\n0\n142\n1\n143\n1\n70\n688\n72\n0\n73\n0\n74\n5\n7\n\n75\n16\n"
      "147\n1\n148\n0\n149\n0\n100\nAcDbLayout\n1\nLayout1\n70\n1\n71\n1\n10\n0\n20\n0\n11\n12\n21\n9\n12\n0\n22\n0\n"
      "32\n0\n14\n0\n24\n0\n34\n0\n15\n0\n25\n0\n35\n0\n146\n0\n13\n0\n23\n0\n33\n0\n16\n1\n26\n0\n36\n0\n17\n0\n"
      "27\n1\n37\n0\n76\n0\n330\n1B\n"
      "0\nLAYOUT\n5\n22\n100\nAcDbPlotSettings\n1\n\n2\nnone_device\n4\n\n6\n\n40\n0\n41\n0\n42\n0\n43\n0\n44\n0\n"
      "45\n0\n46\n0\n47\n0\n48\n0\n49\n0\n140\n0\n141\n0\n142\n1\n143\n1\n70\n1712\n72\n0\n73\n0\n74\n0\n7\n\n75\n0\n"
      "147\n1\n148\n0\n149\n0\n100\nAcDbLayout\n1\nModel\n70\n1\n71\n0\n10\n0\n20\n0\n11\n12\n21\n9\n12\n0\n22\n0\n"
      "32\n0\n14\n0\n24\n0\n34\n0\n15\n0\n25\n0\n35\n0\n146\n0\n13\n0\n23\n0\n33\n0\n16\n1\n26\n0\n36\n0\n17\n0\n"
      "27\n1\n37\n0\n76\n0\n330\n1F\n"
      "0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  for (Handle layout : {Handle{0x1E}, Handle{0x22}}) {
    ASSERT_NE(d->object(layout), nullptr);
    EXPECT_NE(d->object(layout)->owner,
              d->blocks().find(layout == 0x1E ? "*Paper_Space" : "*Model_Space")->recordHandle)
        << "a layout's block record is not its owner";
  }
  const std::string saved = writeDxfString(*d);
  EXPECT_NE(saved.find("ACDBPLACEHOLDER\n  5\nF\n330\nE\n"), std::string::npos) << saved;
  const std::string check = oracleCheck(*d);
  expectNothingToRepair(check);
  EXPECT_NE(check.find("ezdxf layouts Layout1 Model\n"), std::string::npos) << check;
}

}  // namespace
}  // namespace dravik::cad
