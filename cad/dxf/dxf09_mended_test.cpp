// What the reader mends and says so: names that differ only by case, numbers
// that are none, values out of their range, the code page of a file that
// names none, an escape cut between two chunks of a text; and an R12 file
// that carries the objects of later releases saves as a file other readers
// take whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/db/entities.h"
#include "cad/db/record_references.h"
#include "cad/dxf/dxf_io.h"
#include "cad/dxf/record_tables.h"
#include "cad/host/host_session.h"
#include "platform/scripted.h"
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

// A drawing of one layer and one text on it, their names given as the
// file's bytes; the header names the release (none: no header at all) and
// the code page where one is given.
std::string drawingBytes(const std::string& release, const std::string& codepage, const std::string& layer,
                         const std::string& text) {
  std::string head;
  if (!release.empty()) {
    head = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + release + "\n";
    if (!codepage.empty()) head += "9\n$DWGCODEPAGE\n3\n" + codepage + "\n";
    head += "0\nENDSEC\n";
  }
  return head + "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n" + layer +
         "\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n" +
         layer + "\n10\n0\n20\n0\n40\n2.5\n1\n" + text + "\n0\nENDSEC\n0\nEOF\n";
}

// The names of the layers and texts of a drawing, as the oracle prints them.
std::string namesOf(const Drawing& d) {
  std::string names;
  for (const Layer* l : d.layers()) names += "layer " + l->name.str() + "\n";
  for (const Entity& e : d.modelSpace())
    if (e.type() == EntityType::Text) names += "text " + static_cast<const Text&>(e).text + "\n";
  return names;
}

// Every line of `ours` is one the oracle printed (it adds a layer of its own).
void expectOracleReads(const std::string& ours, const std::string& oracle) {
  std::size_t from = 0;
  for (std::size_t end; (end = ours.find('\n', from)) != std::string::npos; from = end + 1)
    EXPECT_NE(oracle.find(ours.substr(from, end - from + 1)), std::string::npos) << ours << "\n-- oracle:\n" << oracle;
}

// A file up to R2004 that names no code page is read in the system's (GBK),
// as the CAD on a Chinese system reads it, or in the one the setting
// names; the report says which, where the file holds text beyond ASCII.  A
// file whose text is not valid there is read in ANSI_1252, as before, and
// the report says so.  The drawing names the code page it was read in, so
// that its save reads back alike.  ezdxf, told the encoding, reads the same
// names, and reads them from the save.
TEST(Mended, AFileThatNamesNoCodePageIsReadInTheSystems) {
  const std::string gbkLayer =
                        "\xCD\xBC\xB2\xE3"
                        "1",
                    gbkText = "\xBD\xA8\xD6\xFE\xCE\xEF";  // 图层1, 建筑物
  const std::string big5Layer =
                        "\xB9\xCF\xBC\x68"
                        "1",
                    big5Text = "\xAB\xD8\xBF\x76\xAA\xAB";  // 圖層1, 建築物
  const std::string assumed = "图形未注明代码页，按系统代码页 ANSI_936 读入";
  struct Case {
    const char* what;
    std::string release, codepage, setting, layerBytes, textBytes;
    std::string layer, text, note, named;
    const char* encoding;  // ezdxf's name of the code page read in ("": no oracle)
  };
  const Case cases[] = {
      {"R12", "AC1009", "", "", gbkLayer, gbkText, "图层1", "建筑物", assumed, "ANSI_936", "gbk"},
      {"R12 without a header", "", "", "", gbkLayer, gbkText, "图层1", "建筑物", assumed, "ANSI_936", ""},
      {"R2004", "AC1018", "", "", gbkLayer, gbkText, "图层1", "建筑物", assumed, "ANSI_936", ""},
      {"text not valid in GBK", "AC1009", "", "", gbkLayer, "Caf\xE9 \xFF", "Í¼²ã1", "Café ÿ",
       "图形未注明代码页，其文字不符合系统代码页 ANSI_936，按 ANSI_1252 读入", "ANSI_1252", "cp1252"},
      {"ASCII alone", "AC1009", "", "", "ROAD", "abc", "ROAD", "abc", "", "ANSI_936", ""},
      {"a code page named", "AC1018", "ANSI_1252", "", gbkLayer, gbkText, "Í¼²ã1", "½¨ÖþÎï", "", "ANSI_1252", ""},
      {"R2007 (UTF-8)", "AC1021", "", "", "图层1", "建筑物", "图层1", "建筑物", "", "ANSI_1252", ""},
      {"the setting's", "AC1009", "", "ANSI_950", big5Layer, big5Text, "圖層1", "建築物",
       "图形未注明代码页，按设定 DxfCodepage 的代码页 ANSI_950 读入", "ANSI_950", "cp950"},
      {"a setting naming no code page", "AC1009", "", "GBK2", gbkLayer, gbkText, "图层1", "建筑物",
       "设定 DxfCodepage 的值“GBK2”不是已知的代码页；" + assumed, "ANSI_936", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScriptedPlatform ui;
    const platform::ScopedServices installed(ui.services());
    if (!c.setting.empty()) ui.settings.Write(kCodepageSetting, c.setting);
    const std::string bytes = drawingBytes(c.release, c.codepage, c.layerBytes, c.textBytes);
    LoadReport report;
    std::unique_ptr<Drawing> d = readDxfString(bytes, {}, &report);
    EXPECT_TRUE(report.fixed.empty()) << reported(report);
    std::vector<std::string> notes;
    for (const AuditIssue& n : report.notes) notes.push_back(n.message);
    EXPECT_EQ(notes, c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
    const std::string names = namesOf(*d);
    EXPECT_NE(names.find("layer " + c.layer + "\n"), std::string::npos) << names;
    EXPECT_NE(names.find("text " + c.text + "\n"), std::string::npos) << names;
    EXPECT_EQ(d->header().getString("$DWGCODEPAGE"), c.named);
    // saved at the drawing's release (R12 as R2010), read back alike and
    // with nothing to note
    for (const char* release : {"", "AC1015"}) {
      LoadReport again;
      std::unique_ptr<Drawing> back = readDxfString(writeDxfString(*d, {.version = release}), {}, &again);
      EXPECT_EQ(namesOf(*back), names) << release;
      EXPECT_TRUE(again.notes.empty()) << release;
    }
    if (*c.encoding) {
      const testsupport::TempDir dir("dravik-codepage");
      testsupport::WriteBytes(dir / "in.dxf", bytes);
      writeDxfFile(*d, (dir / "saved.dxf").string());
      const fs::path script = fs::path(DRAVIK_TEST_DATA_DIR) / "ezdxf_oracle.py";
      expectOracleReads(names, testsupport::RunOracle(script, {"names", (dir / "in.dxf").string(), c.encoding}));
      expectOracleReads(names, testsupport::RunOracle(script, {"names", (dir / "saved.dxf").string()}));
    }
  }
}

// The code page assumed is told as the drawing opens, before the repairs
// of a damaged one; a sound file in ASCII alone opens without a word.
TEST(Mended, TheCodePageAssumedIsToldAsTheDrawingOpens) {
  const std::string layer =
                        "\xCD\xBC\xB2\xE3"
                        "1",
                    text = "\xBD\xA8\xD6\xFE\xCE\xEF";  // 图层1, 建筑物
  const std::string sound = drawingBytes("AC1009", "", layer, text);
  const std::string note = "打开图形文件“图.dxf”: 图形未注明代码页，按系统代码页 ANSI_936 读入";
  const testsupport::TempDir dir("dravik-codepage-told");
  struct Case {
    const char* what;
    std::string bytes;
    std::string told;  // the whole message, or its first lines
  } cases[] = {
      {"sound", sound, note},
      {"damaged", sound.substr(0, sound.rfind("0\nEOF")),
       note + "\n图形文件“图.dxf”已损坏，已按修复方式打开。修复了 1 处:"},
      {"ASCII alone", drawingBytes("AC1009", "", "ROAD", "abc"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::WriteBytes(dir / "in.dxf", c.bytes);
    const CadSession::ReadFile read = CadSession::ReadDrawingFile(dir / "in.dxf", "图.dxf");
    ASSERT_TRUE(read.drawing) << read.error;
    EXPECT_EQ(read.repairs.substr(0, c.told.size()), c.told);
    if (c.what == std::string("sound")) EXPECT_EQ(read.repairs, c.told);
    if (c.told.empty()) EXPECT_EQ(read.repairs, "");
  }
}

// What names a twin outside the entities follows it too: every header
// variable naming a record, a layer filter's layers, a dimension style's
// arrow block named by an R12 file, the applications of a record's
// extended data.  ezdxf's audit finds nothing to fix in the save.
TEST(Mended, WhatNamesATwinOutsideTheEntitiesFollowsIt) {
  struct Var {
    const char* name;
    int code;
    const char* value;  // a twin's name
  };
  const Var vars[] = {
      {"$CLAYER", 8, "ROAD"},    {"$CELTYPE", 6, "DASH"},    {"$DIMLTYPE", 6, "DASH"}, {"$DIMLTEX1", 6, "DASH"},
      {"$DIMLTEX2", 6, "DASH"},  {"$TEXTSTYLE", 7, "ST"},    {"$DIMTXSTY", 7, "ST"},   {"$DIMSTYLE", 2, "DS"},
      {"$DIMBLK", 1, "BLK"},     {"$DIMBLK1", 1, "BLK"},     {"$DIMBLK2", 1, "BLK"},   {"$DIMLDRBLK", 1, "BLK"},
      {"$UCSNAME", 2, "UC"},     {"$PUCSNAME", 2, "UC"},     {"$UCSBASE", 2, "UC"},    {"$PUCSBASE", 2, "UC"},
      {"$UCSORTHOREF", 2, "UC"}, {"$PUCSORTHOREF", 2, "UC"},
  };
  std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n";
  for (const Var& v : vars) text += "9\n" + std::string(v.name) + "\n" + std::to_string(v.code) + "\n" + v.value + "\n";
  text +=
      "0\nENDSEC\n0\nSECTION\n2\nTABLES\n"
      "0\nTABLE\n2\nLTYPE\n70\n2\n0\nLTYPE\n2\nDash\n70\n0\n3\n\n72\n65\n73\n0\n40\n0\n"
      "0\nLTYPE\n2\nDASH\n70\n0\n3\n\n72\n65\n73\n0\n40\n0\n0\nENDTAB\n"
      "0\nTABLE\n2\nLAYER\n70\n3\n0\nLAYER\n2\nRoad\n70\n0\n62\n1\n6\nCONTINUOUS\n"
      "0\nLAYER\n2\nROAD\n70\n0\n62\n2\n6\nCONTINUOUS\n"
      "0\nLAYER\n2\nL\n70\n0\n62\n3\n6\nCONTINUOUS\n1001\nAP\n1000\nx\n0\nENDTAB\n"
      "0\nTABLE\n2\nSTYLE\n70\n2\n0\nSTYLE\n2\nSt\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\na.shx\n4\n\n"
      "0\nSTYLE\n2\nST\n70\n0\n40\n0\n41\n1\n50\n0\n71\n0\n42\n2.5\n3\nb.shx\n4\n\n0\nENDTAB\n"
      "0\nTABLE\n2\nUCS\n70\n2\n0\nUCS\n2\nUc\n70\n0\n10\n0\n20\n0\n30\n0\n0\nUCS\n2\nUC\n70\n0\n10\n1\n20\n0\n30\n0\n"
      "0\nENDTAB\n"
      "0\nTABLE\n2\nAPPID\n70\n2\n0\nAPPID\n2\nAp\n70\n0\n0\nAPPID\n2\nAP\n70\n0\n0\nENDTAB\n"
      "0\nTABLE\n2\nDIMSTYLE\n70\n3\n0\nDIMSTYLE\n2\nDs\n70\n0\n40\n1\n0\nDIMSTYLE\n2\nDS\n70\n0\n40\n2\n"
      "0\nDIMSTYLE\n2\nArrows\n70\n0\n5\nBLK\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n8\n0\n2\nBlk\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n8\n0\n"
      "0\nBLOCK\n8\nROAD\n2\nBLK\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n8\nROAD\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nROAD\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n"
      "0\nLAYER_FILTER\n5\n40\n100\nAcDbFilter\n100\nAcDbLayerFilter\n8\nROAD\n8\nRoad\n0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  for (const Var& v : vars) EXPECT_EQ(d->header().getString(v.name), std::string(v.value) + "_2") << v.name;
  const DxfObject* filter = d->object(0x40);
  ASSERT_NE(filter, nullptr);
  std::vector<std::string> filtered;
  for (const RawTag& t : filter->tags)
    if (t.code == 8) filtered.push_back(t.value);
  EXPECT_EQ(filtered, (std::vector<std::string>{"ROAD_2", "Road"}));
  const TableRecord* arrows = d->dimStyles().find("Arrows");
  ASSERT_NE(arrows, nullptr);
  EXPECT_NE(std::find(arrows->extras.begin(), arrows->extras.end(), RawTag{5, "BLK_2"}), arrows->extras.end());
  EXPECT_TRUE(d->layers().find("L")->xdata.has("AP_2"));
  EXPECT_EQ(d->layers().find("L")->xdata.records().size(), 1u) << "the record renamed, not added";
  EXPECT_EQ(d->blocks().find("BLK_2")->layer.str(), "ROAD_2");
  EXPECT_EQ(d->modelSpace()[0].layer.str(), "ROAD_2");
  // the purge sees the twins named by their new names
  const NamedRecords named(*d);
  EXPECT_TRUE(named.named(RecordKind::Ucs, *d->ucss().find("UC_2")));
  EXPECT_FALSE(named.named(RecordKind::Ucs, *d->ucss().find("Uc")));
  expectNothingToRepair(oracleCheck(*d));
}

// A later release's block record names a twin application in its extended
// data: it follows the twin too.
TEST(Mended, ABlockRecordsExtendedDataFollowsATwinApplication) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n"
      "0\nTABLE\n2\nAPPID\n5\n9\n330\n0\n100\nAcDbSymbolTable\n70\n2\n"
      "0\nAPPID\n5\n12\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n2\nAp\n70\n0\n"
      "0\nAPPID\n5\n13\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n2\nAP\n70\n0\n"
      "0\nENDTAB\n"
      "0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n330\n0\n100\nAcDbSymbolTable\n70\n1\n"
      "0\nBLOCK_RECORD\n5\n1A\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\nBLK\n"
      "1001\nAP\n1000\nx\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n5\n1B\n330\n1A\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\nBLK\n70\n0\n10\n0\n20\n0\n"
      "30\n0\n3\nBLK\n1\n\n"
      "0\nENDBLK\n5\n1C\n330\n1A\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {.lenient = true}, &report);
  const BlockDef* blk = d->blocks().find("BLK");
  ASSERT_NE(blk, nullptr);
  EXPECT_TRUE(blk->recordXData.has("AP_2")) << writeDxfString(*d);
  EXPECT_EQ(blk->recordXData.records().size(), 1u) << "the record renamed, not added";
  // a BLOCK naming another owner than its record keeps its record's handle
  std::string other = text;
  other.replace(other.find("0\nBLOCK\n5\n1B\n330\n1A\n"), 20, "0\nBLOCK\n5\n1B\n330\n77\n");
  d = readDxfString(other, {.lenient = true});
  ASSERT_NE(d->blocks().find("BLK"), nullptr);
  EXPECT_EQ(d->blocks().find("BLK")->recordHandle, 0x1Au);
}

// An object no dictionary lists and read without an owner (LibreCAD's plot
// settings) is saved without one, as read, not as owned by 0: ezdxf's
// audit would delete that as a second root.  The root dictionary read
// without its owner is saved with owner 0.
TEST(Mended, AnObjectNoDictionaryListsKeepsNoOwner) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n"
      "10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n100\nAcDbDictionary\n3\nACAD_GROUP\n350\nD\n"
      "0\nDICTIONARY\n5\nD\n330\nC\n100\nAcDbDictionary\n"
      "0\nPLOTSETTINGS\n5\n1F\n100\nAcDbPlotSettings\n6\n1x1\n40\n0.0\n41\n0.0\n42\n0.0\n43\n0.0\n"
      "0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {}, &report);
  const std::string saved = writeDxfString(*d);
  const std::size_t at = saved.find("PLOTSETTINGS\n  5\n1F\n");
  ASSERT_NE(at, std::string::npos) << saved;
  const std::string object = saved.substr(at, saved.find("\n  0\n", at) - at);
  EXPECT_EQ(object.find("330\n"), std::string::npos) << object;
  EXPECT_NE(saved.find("DICTIONARY\n  5\nC\n330\n0\n"), std::string::npos) << saved;
  const std::string check = oracleCheck(*d);
  expectNothingToRepair(check);
}

// An escape its writer cut between two chunks of an MTEXT is resolved over
// the joined text, in every release: the text holds the character, which
// ezdxf (which resolves no \M+ escapes) reads from the save.
TEST(Mended, AnEscapeCutBetweenTheChunksOfAnMTextIsResolved) {
  struct Case {
    const char* release;
    const char* codepage;
    std::string chunk3, chunk1;  // the file's bytes
    std::string joined;
    const char* last = nullptr;  // the 1 as read, where no escape was cut
  } cases[] = {
      {"AC1015", "ANSI_936", "\xBA\xE1\xCF\xF2\\M+5", "D2C6\xB6\xAF\xB3\xB5", "横向移动车"},  // GBK
      {"AC1032", "ANSI_1252", "横向\\M+5D2", "C6动车", "横向移动车"},
      {"AC1015", "ANSI_1252", "a\\U+4E", "2Db", "a中b"},
      // a whole escape and more before the cut: each chunk keeps its own
      {"AC1015", "ANSI_1252", "a\\U+4E2Dxy", "bcd", "a中xybcd", "bcd"},
      {"AC1032", "ANSI_1252", "a\\M+5D2C6xy", "bcd", "a移xybcd", "bcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    const std::string text =
        std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n") + c.release + "\n9\n$DWGCODEPAGE\n3\n" + c.codepage +
        "\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
        "0\nMTEXT\n5\n20\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n0\n20\n0\n30\n0\n40\n2.5\n3\n" +
        c.chunk3 + "\n1\n" + c.chunk1 + "\n0\nENDSEC\n0\nEOF\n";
    LoadReport report;
    std::unique_ptr<Drawing> d = readDxfString(text, {}, &report);
    ASSERT_EQ(d->modelSpace().size(), 1u);
    auto contentOf = [](const Drawing& dr) {
      std::string content;
      const auto& tags = static_cast<const RawEntity&>(dr.modelSpace()[0]).tags;
      for (int code : {3, 1})
        for (const RawTag& t : tags)
          if (t.code == code) content += t.value;
      return content;
    };
    EXPECT_EQ(contentOf(*d), c.joined);
    if (c.last) {
      const auto& tags = static_cast<const RawEntity&>(d->modelSpace()[0]).tags;
      const auto one = std::find_if(tags.begin(), tags.end(), [](const RawTag& t) { return t.code == 1; });
      ASSERT_NE(one, tags.end());
      EXPECT_EQ(one->value, c.last);
    }
    EXPECT_EQ(contentOf(*readDxfString(writeDxfString(*d), {})), c.joined);
    const testsupport::TempDir dir("dravik-cut-escape");
    writeDxfFile(*d, (dir / "saved.dxf").string());
    const std::string names = testsupport::RunOracle(fs::path(DRAVIK_TEST_DATA_DIR) / "ezdxf_oracle.py",
                                                     {"names", (dir / "saved.dxf").string()});
    EXPECT_NE(names.find("text " + c.joined + "\n"), std::string::npos) << names;
  }
}

}  // namespace
}  // namespace dravik::cad
