// Bad and heavy input: drawings that must open in bounded time and memory,
// and must save into files that open again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "cad/cad_testutil.h"
#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/geom/bulge.h"
#include "cad/host/host_session.h"
#include "shell/host/error.h"

namespace dravik::cad {
namespace {

// BLOCKS and ENTITIES of a small R12 file.
std::string r12(const std::string& blocks, const std::string& entities) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" + blocks +
         "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}
std::string block(const std::string& name, const std::string& body) {
  return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n" + body + "0\nENDBLK\n8\n0\n";
}
std::string insert(const std::string& name, double x) {
  return "0\nINSERT\n8\n0\n2\n" + name + "\n10\n" + std::to_string(x) + "\n20\n0\n30\n0\n";
}

// A block inserting itself (or a cycle through another block) is reported
// and contributes nothing; the drawing opens and its extents are finite.
TEST(BlockNesting, CyclesAreReportedAndDrawnAsNothing) {
  const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
  const std::string text =
      r12(block("A", line + insert("A", 5) + insert("A", 7) + insert("B", 9)) + block("B", insert("A", 2)),
          insert("A", 100));
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {}, &report);
  int cycles = 0;
  for (const AuditIssue& i : report.unfixed) cycles += i.code == 116;
  EXPECT_GE(cycles, 1);
  const Box b = d->extents();
  ASSERT_FALSE(b.empty());
  EXPECT_TRUE(std::isfinite(b.max.x));
  EXPECT_NEAR(b.min.x, 100, 1e-9);
  // the block's own line, and the cyclic references at their insertion
  // points only (the farthest through B at 9 + 2)
  EXPECT_NEAR(b.max.x, 111, 1e-9);
  // and the drawing saves into a file that opens again
  std::unique_ptr<Drawing> back = readDxfString(writeDxfString(*d));
  EXPECT_EQ(back->modelSpace().size(), 1u);
}

// A legal chain of 20 blocks, each inserting the next three times, has
// 3^20 leaves; its extents come from each block measured once.
TEST(BlockNesting, DeepChainsAreMeasuredOnce) {
  std::string blocks;
  for (int i = 0; i < 20; ++i) {
    const std::string next = "B" + std::to_string(i + 1);
    std::string body = i == 19 ? "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                               : insert(next, 0) + insert(next, 1) + insert(next, 2);
    blocks += block("B" + std::to_string(i), body);
  }
  std::unique_ptr<Drawing> d = readDxfString(r12(blocks, insert("B0", 0)));
  const Box b = d->extents();
  EXPECT_NEAR(b.min.x, 0, 1e-9);
  EXPECT_NEAR(b.max.x, 19 * 2 + 1, 1e-9);
}

// A polyline whose bulge makes an arc of a radius of 10^13 costs a window
// selection a bounded number of points, and the selection still finds it.
TEST(BoundedGeometry, HugeBulgesFlattenIntoFewPoints) {
  ScriptedUser user;
  CadServer server(user);
  auto session = server.Start();
  auto d = std::make_unique<Drawing>();
  auto pl = std::make_unique<LwPolyline>();
  pl->points = {{0, 0}, {1, 0}};
  pl->setBulge(0, 1e13);
  d->add(std::move(pl));
  host::DocumentPtr doc = session->OpenDrawing(std::move(d), "");
  auto set = doc->SelectionSets().Add("S");
  set->Select(host::SelectMode::Crossing, host::Point3{-1e13, -1e13, 0}, host::Point3{1e13, 1e13, 0});
  EXPECT_EQ(set->Count(), 1);
  set->Clear();
  set->Select(host::SelectMode::Window, host::Point3{-1, -1, 0}, host::Point3{2, 2, 0});
  EXPECT_EQ(set->Count(), 0);
  std::vector<Point2> pts;
  appendArcPoints({0, 0}, {1, 0}, 1e13, 1e-4, pts);
  EXPECT_LE(pts.size(), kMaxArcSegments + 1);
  EXPECT_EQ(pts.back(), (Point2{1, 0}));
}

// Whatever loads must save into a file that loads again: a nameless block
// record, and texts with escapes of characters no line can hold.
TEST(Saving, WhatLoadsSavesIntoAFileThatReopens) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n70\n1\n"
      "0\nBLOCK_RECORD\n5\n60\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nTEXT\n5\n61\n8\n0\n10\n0\n20\n0\n40\n2\n1\nA\\U+0000B\n0\nENDSEC\n0\nEOF\n";
  LoadReport report;
  std::unique_ptr<Drawing> d = readDxfString(text, {}, &report);
  bool told = false;
  for (const AuditIssue& i : report.fixed) told = told || i.code == 102;
  EXPECT_TRUE(told) << "the dropped record is reported";
  const std::string saved = writeDxfString(*d);
  EXPECT_EQ(saved.find('\0'), std::string::npos);
  std::unique_ptr<Drawing> back = readDxfString(saved);
  ASSERT_EQ(back->modelSpace().size(), 1u);
  EXPECT_EQ(static_cast<const Text&>(back->modelSpace()[0]).text, "A\\U+0000B");
}

// Damaged drawings open the way the CAD's recover opens them, and the user
// is told what was repaired; a file that is no drawing still fails.
TEST(Recovering, DamagedDrawingsOpenWithAReport) {
  const testsupport::TempDir tmp("dravik_cad_recover");
  const std::string dir = tmp.str();
  const std::string line = "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
  struct Case {
    const char* what;
    std::string text;
    const char* told;
  } cases[] = {
      {"no EOF", "0\nSECTION\n2\nENTITIES\n" + line + "0\nENDSEC\n", "缺少 EOF"},
      {"stray VERTEX", "0\nSECTION\n2\nENTITIES\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n" + line + "0\nENDSEC\n0\nEOF\n",
       "VERTEX"},
      {"extended data without application", "0\nSECTION\n2\nENTITIES\n" + line + "1000\nnote\n0\nENDSEC\n0\nEOF\n",
       "应用名"},
      {"colour as text", "0\nSECTION\n2\nENTITIES\n" + line + "62\n256QSW\n0\nENDSEC\n0\nEOF\n", "256QSW"},
  };
  ScriptedUser user;
  CadServer server(user);
  auto session = server.Start();
  int k = 0;
  for (const Case& c : cases) {
    const std::string path = dir + "/d" + std::to_string(++k) + ".dxf";
    testsupport::WriteBytes(path, c.text);
    EXPECT_THROW(readDxfFile(path), DxfError) << c.what << ": the strict reader refuses it";
    host::DocumentPtr doc = session->Documents().Open(path);
    EXPECT_EQ(doc->ModelSpace()->Count(), 1) << c.what;
    const std::string said = user.TranscriptText();
    EXPECT_NE(said.find("已按修复方式打开"), std::string::npos) << c.what << said;
    EXPECT_NE(said.find(c.told), std::string::npos) << c.what << said;
    EXPECT_NE(said.find("第 "), std::string::npos) << c.what << ": the line is named";
  }
  testsupport::WriteBytes(dir + "/text.dxf", "not a drawing\n");
  EXPECT_THROW(session->Documents().Open(dir + "/text.dxf"), host::HostError) << "no drawing to recover";
  testsupport::WriteBytes(dir + "/empty.dxf", "\n\n");
  try {
    session->Documents().Open(dir + "/empty.dxf");
    FAIL() << "an empty file opened";
  } catch (const host::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("文件是空的"), std::string::npos) << e.what();
  }
}

// A colour the file spells wrong is read as BYLAYER (a layer's as colour 7)
// and the repair reported; one out of range is repaired by the audit.  Saved,
// the repaired colour opens strictly.
TEST(Recovering, BadColoursBecomeValidOnes) {
  const testsupport::TempDir tmp("dravik_cad_colours");
  const std::string dir = tmp.str();
  struct Case {
    const char* value;
    int entity, layer;  // as read (layer 0: not checked)
    bool recovered;     // opened by the lenient reader
  } cases[] = {{"256QSW", 256, 7, true}, {"", 256, 7, true}, {"QSW", 256, 7, true},  {"300", 256, 7, false},
               {"-3", 256, -3, false},   {"5", 5, 5, false}, {"257", 257, 7, false}, {"0", 0, 7, false}};
  for (const Case& c : cases) {
    const std::string path = dir + "/c.dxf";
    testsupport::WriteBytes(path, "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nL1\n70\n0\n62\n" +
                                      std::string(c.value) + "\n6\nContinuous\n0\nENDTAB\n0\nENDSEC\n" +
                                      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL1\n62\n" + c.value +
                                      "\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    LoadReport report;
    bool repaired = false;
    std::unique_ptr<Drawing> d = recoverDxfFile(path, report, &repaired);
    EXPECT_EQ(report.recovered, c.recovered) << c.value;
    // the user is told of every repair, a sound file's audit's too
    EXPECT_EQ(repaired, !report.fixed.empty()) << c.value;
    std::string told;
    for (const AuditIssue& i : report.fixed) told += i.message + "\n";
    if (c.entity == 256) {
      EXPECT_NE(told.find("颜色"), std::string::npos) << c.value << ": " << told;
      EXPECT_NE(told.find("随层"), std::string::npos) << c.value << ": " << told;
    }
    if (!c.recovered && c.layer == 7) EXPECT_NE(told.find("LAYER L1: 颜色"), std::string::npos) << told;
    // the audit reports a layer's colour out of range as a colour, as an entity's
    for (const AuditIssue& i : report.fixed)
      if (i.message.find("超出范围") != std::string::npos) {
        EXPECT_EQ(i.code, number(AuditCode::ColorOutOfRange)) << c.value << ": " << i.message;
      }
    for (int pass = 0; pass < 2; ++pass) {  // as opened, then saved and opened strictly
      ASSERT_EQ(d->modelSpace().size(), 1u) << c.value;
      EXPECT_EQ(d->modelSpace()[0].color, c.entity) << c.value << " pass " << pass;
      const Layer* layer = d->layers().find("L1");
      ASSERT_NE(layer, nullptr);
      if (c.layer < 0) {
        EXPECT_TRUE(layer->off) << c.value;
      }
      if (c.layer) {
        EXPECT_EQ(layer->color, std::abs(c.layer)) << c.value << " pass " << pass;
      }
      if (pass == 0) d = readDxfString(writeDxfString(*d));
    }
  }
}

// A lineweight the format lacks, read from a file, becomes the nearest it
// has (halfway between two, the heavier); beyond them all an entity's and
// the current one become ByLayer, a layer's Default, as ByLayer and ByBlock
// mean nothing on a layer.  Each repair is said once, and what is saved
// opens with nothing to repair, for us and for ezdxf's audit.
TEST(Recovering, LineweightsTheFormatLacksBecomeOnesItHas) {
  const testsupport::TempDir tmp("dravik_cad_weights");
  const std::string dir = tmp.str();
  struct Case {
    const char* value;
    int entity, layer;  // as repaired; the current one as the entity's
  } cases[] = {{"33", 35, 35},  {"7", 9, 9},    {"22", 20, 20}, {"211", 211, 211}, {"212", -1, -3},
               {"300", -1, -3}, {"-4", -1, -3}, {"-2", -2, -3}, {"-3", -3, -3},    {"0", 0, 0}};
  for (const Case& c : cases) {
    const std::string v = c.value, in = dir + "/in.dxf", out = dir + "/out.dxf";
    testsupport::WriteBytes(
        in, "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$CELWEIGHT\n370\n" + v +
                "\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nL1\n70\n0\n62\n"
                "5\n6\nContinuous\n370\n" +
                v + "\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n5\nA1\n8\nL1\n370\n" + v +
                "\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    LoadReport report;
    std::unique_ptr<Drawing> d = recoverDxfFile(in, report);
    EXPECT_FALSE(report.recovered) << v;
    ASSERT_EQ(d->modelSpace().size(), 1u);
    EXPECT_EQ(d->modelSpace()[0].lineweight, c.entity) << v;
    EXPECT_EQ(d->layers().find("L1")->lineweight, c.layer) << v;
    EXPECT_EQ(d->header().getInt("$CELWEIGHT", 99), c.entity) << v;
    const std::string told = recoveryMessage("in.dxf", report);
    const std::string entity = "LINE A1: 线宽 " + v + " 无效", layer = "LAYER L1: 线宽 " + v + " 无效",
                      current = "系统变量 CELWEIGHT: 线宽 " + v + " 无效";
    const bool entityFixed = std::to_string(c.entity) != v, layerFixed = std::to_string(c.layer) != v;
    for (const auto& [said, fixed] : {std::pair{entity, entityFixed}, {layer, layerFixed}, {current, entityFixed}}) {
      const std::size_t at = told.find(said);
      EXPECT_EQ(at != std::string::npos, fixed) << v << ": " << said << "\n" << told;
      if (at != std::string::npos) EXPECT_EQ(told.find(said, at + 1), std::string::npos) << said << ": said twice";
    }
    EXPECT_EQ(report.fixed.size(), std::size_t{entityFixed} * 2 + layerFixed) << told;
    writeDxfFile(*d, out);
    LoadReport again;
    readDxfFile(out, {}, &again);
    EXPECT_TRUE(again.fixed.empty()) << v << ": " << (again.fixed.empty() ? "" : again.fixed[0].message);
    int rc = 0;
    const std::string audit = testutil::oracle("audit " + out, &rc);
    EXPECT_EQ(audit.substr(0, 16), "errors 0 fixes 0") << v << ":\n" << audit;
  }
}

// A small drawing as ezdxf writes it: a line of lineweight 0.30 mm, a
// polyline, a circle, an MTEXT and a hatch.
constexpr const char* kFourEntities = R"PY(
import sys, ezdxf
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_line((1.25, 2), (10, 5), dxfattribs={"lineweight": 30})
msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)], dxfattribs={"closed": True})
msp.add_circle((3, 3), 2)
msp.add_mtext("abc", dxfattribs={"char_height": 2.5, "insert": (1, 10)})
msp.add_hatch(color=2).paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
doc.saveas(sys.argv[1])
)PY";

// `text` with the first group `code` of the first `record` given `value`
// (and, where `codeLine` is given, that as its group code line); *line:
// the line of its group code.  An empty value keeps it.
std::string plant(const std::string& text, const std::string& record, const std::string& code, const std::string& value,
                  const char* codeLine, long* line, std::string* was = nullptr) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  auto trimmed = [](std::string l) {
    l.erase(0, l.find_first_not_of(' '));
    return l;
  };
  std::string current;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string c = trimmed(lines[i]);
    if (c == "0") current = lines[i + 1];
    if (current != record || c != code) continue;
    *line = static_cast<long>(i) + 1;
    if (was) *was = lines[i + 1];
    if (!value.empty()) lines[i + 1] = value;
    if (codeLine) lines[i] = codeLine;
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }
  ADD_FAILURE() << "no group " << code << " in " << record;
  return text;
}

// One fault in a drawing is one repair, said once in its place, however
// the strict reader that refused the file worded its finding: by the
// recovery, and by the CAD opening the drawing.
TEST(Recovering, EachSingleFaultIsSaidOnce) {
  const testsupport::TempDir tmp("dravik_cad_single_fault");
  const std::string dir = tmp.str();
  const std::string made = dir + "/made.dxf";
  testsupport::WriteBytes(dir + "/make.py", kFourEntities);
  int rc = 0;
  const std::string printed = testsupport::RunOracle(dir + "/make.py", {made}, &rc, true);
  ASSERT_EQ(rc, 0) << printed;
  const std::string sound = testsupport::ReadBytes(made);
  long lineLine = 0;
  std::string lineHandle;
  plant(sound, "LINE", "5", "", nullptr, &lineLine, &lineHandle);
  struct Case {
    const char* what;
    const char* record;
    const char* code;
    std::string value;
    const char* codeLine;  // the group code line damaged into this, or nullptr
    std::string told;      // the one repair said
    bool recovered;        // the strict reader refused the file
    long named = 0;        // the line the repair names, after the group code's
  } cases[] = {
      {"a coordinate with two points", "LINE", "10", "1.2.3", nullptr, "数值“1.2.3”无效，按 0 读入", true},
      {"a coordinate of letters", "LINE", "20", "abc", nullptr, "数值“abc”无效，按 0 读入", true},
      {"a coordinate NaN", "LINE", "11", "nan", nullptr, "数值“nan”无效，按 0 读入", true},
      {"a flag of letters", "LWPOLYLINE", "70", "x1", nullptr, "整数“x1”无效或超出范围，按 0 读入", true},
      {"a count beyond the file", "LWPOLYLINE", "90", "99999999", nullptr,
       "数目 99999999 超出文件所能容纳的范围，已忽略", true},
      {"a handle not hexadecimal", "CIRCLE", "5", "XYZ!", nullptr, "句柄“XYZ!”无效，已舍弃", true},
      {"an owner not hexadecimal", "LINE", "330", "G7", nullptr, "句柄“G7”无效，已舍弃", true},
      {"a layer's colour of letters", "LAYER", "62", "7x", nullptr, "颜色值“7x”无效，改为", true},
      {"a group code line damaged", "LINE", "20", "", "2O", "此处应为组码，却是“2O”，已跳过", true},
      {"an attachment point out of range", "MTEXT", "71", "12", nullptr,
       "MTEXT 的组码 71 值“12”超出范围 1…9，按 1 读入", false},
      // (a renumbering names the line of the handle itself)
      {"a handle held twice", "CIRCLE", "5", lineHandle, nullptr, "CIRCLE 的句柄 " + lineHandle + " 已属于 LINE", false,
       1},
  };
  ScriptedUser user;
  CadServer server(user);
  auto session = server.Start();
  int k = 0;
  for (const Case& c : cases) {
    long line = 0;
    const std::string path = dir + "/f" + std::to_string(++k) + ".dxf";
    testsupport::WriteBytes(path, plant(sound, c.record, c.code, c.value, c.codeLine, &line));
    LoadReport report;
    recoverDxfFile(path, report);
    EXPECT_EQ(report.recovered, c.recovered) << c.what;
    const std::string told = recoveryMessage("f.dxf", report);
    const std::string head = c.recovered ? "图形文件“f.dxf”已损坏，已按修复方式打开。修复了 1 处:\n  "
                                         : "打开图形文件“f.dxf”时修复了 1 处:\n  ";
    const std::string said = head + DxfError::atLine(line + c.named) + c.told;
    EXPECT_EQ(told.substr(0, said.size()), said) << c.what;
    EXPECT_EQ(told.find('\n', head.size()), std::string::npos) << c.what << ": more than one line\n" << told;
    // the CAD opening it says the same
    const std::size_t before = user.TranscriptText().size();
    session->Documents().Open(path)->Close(false);
    const std::string opened = user.TranscriptText().substr(before);
    EXPECT_NE(opened.find(told.substr(told.find("修复了"))), std::string::npos) << c.what << ":\n" << opened;
    EXPECT_EQ(opened.find("修复了 2 处"), std::string::npos) << c.what << ":\n" << opened;
  }

  // A hatch whose boundary is cut short is kept as it is: the one fault
  // left, and nothing said to be repaired.
  long line = 0;
  const std::string hatch = dir + "/hatch.dxf";
  testsupport::WriteBytes(hatch, plant(sound, "HATCH", "91", "3", nullptr, &line));
  LoadReport left;
  recoverDxfFile(hatch, left);
  const std::string told = recoveryMessage("f.dxf", left);
  const std::string head = "图形文件“f.dxf”已损坏，已按修复方式打开。\n未能修复 1 处:\n  HATCH ";
  EXPECT_EQ(told.substr(0, head.size()), head) << told;
  EXPECT_EQ(told.find('\n', head.size()), std::string::npos) << told;

  // A lineweight the format lacks is the audit's, named by the entity.
  const std::string path = dir + "/weight.dxf";
  testsupport::WriteBytes(path, plant(sound, "LINE", "370", "33", nullptr, &line));
  LoadReport report;
  recoverDxfFile(path, report);
  EXPECT_EQ(recoveryMessage("f.dxf", report),
            "打开图形文件“f.dxf”时修复了 1 处:\n  LINE " + lineHandle + ": 线宽 33 无效，改为 35");
}

// Round trips of files other programs write: no handle is given twice
// and the seed stays above every handle in use (sub-entities of blocks
// included), a paper-space flag after the subclass marker counts, and an
// R12 file's layout blocks are the layouts.
TEST(RoundTrip, FilesOfOtherWritersKeepWhatTheySay) {
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n5\n20\n8\n0\n2\n$MODEL_SPACE\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n5\n21\n8\n0\n"
      "0\nBLOCK\n5\n22\n8\n0\n2\n$PAPER_SPACE\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n5\n23\n8\n0\n"
      "0\nBLOCK\n5\n24\n8\n0\n2\nT\n70\n0\n10\n0\n20\n0\n30\n0\n"
      "0\nINSERT\n5\n25\n8\n0\n66\n1\n2\nU\n10\n0\n20\n0\n30\n0\n"
      "0\nATTRIB\n5\n3\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\nv\n2\nTAG\n70\n0\n"
      "0\nSEQEND\n5\n4\n8\n0\n"
      "0\nPOLYLINE\n5\n26\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n"
      "0\nVERTEX\n5\n6\n8\n0\n10\n0\n20\n0\n30\n0\n0\nVERTEX\n5\n7\n8\n0\n10\n1\n20\n0\n30\n0\n"
      "0\nSEQEND\n5\n8\n8\n0\n"
      "0\nENDBLK\n5\n27\n8\n0\n"
      "0\nBLOCK\n5\n28\n8\n0\n2\nU\n70\n0\n10\n0\n20\n0\n30\n0\n0\nENDBLK\n5\n29\n8\n0\n"
      "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n67\n1\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  std::unique_ptr<Drawing> d = readDxfString(text);
  EXPECT_EQ(d->paperSpace().size(), 1u);
  EXPECT_EQ(d->modelSpace().size(), 0u);
  EXPECT_EQ(d->blocks().find("$MODEL_SPACE"), nullptr);
  EXPECT_EQ(d->blocks().find("$PAPER_SPACE"), nullptr);

  const std::string saved = writeDxfString(*d);
  // every handle (group 5, or 105 of DIMSTYLE) once; the seed above them all
  std::istringstream in(saved);
  std::string code, value;
  std::set<Handle> seen;
  Handle seed = 0, top = 0;
  bool nextIsSeed = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    const int c = std::stoi(code);
    if (c == 9)
      nextIsSeed = value == "$HANDSEED";
    else if (nextIsSeed && c == 5) {
      seed = handleFromHex(value);
      nextIsSeed = false;
      continue;
    }
    if (c == 5 || c == 105) {
      const Handle h = handleFromHex(value);
      EXPECT_TRUE(seen.insert(h).second) << "handle " << value << " given twice";
      top = std::max(top, h);
    }
  }
  EXPECT_GT(seed, top);
  std::unique_ptr<Drawing> back = readDxfString(saved);
  EXPECT_EQ(back->paperSpace().size(), 1u);
}

// Attribute definitions are written in the layout other readers expect:
// the independent library reads back each definition's tag, prompt and
// vertical alignment.
TEST(RoundTrip, AttributeDefinitionsReadTheSameInAnotherReader) {
  const testsupport::TempDir tmp("dravik_cad_attdef");
  const std::string dir = tmp.str();
  Drawing d;
  BlockDef& b = d.addBlock("gc200");
  auto def = std::make_unique<Attrib>(true);
  def->tag = "H";
  def->prompt = "高程";
  def->text = "0.00";
  def->height = 1;
  def->halign = TextHAlign::Center;
  def->valign = TextVAlign::Middle;
  def->insertion = {1, 2, 0};
  def->alignPoint = {1, 2, 0};
  d.addToBlock(b, std::move(def));
  const std::string path = dir + "/attdef.dxf";
  writeDxfFile(d, path);
  int rc = 0;
  const std::string out =
      testsupport::RunShell(std::string(DRAVIK_ORACLE_PYTHON) +
                                " -c \"import ezdxf,sys; a=ezdxf.readfile(sys.argv[1]).blocks.get('gc200')"
                                ".query('ATTDEF')[0]; print(a.dxf.tag, a.dxf.prompt, a.dxf.valign, a.dxf.halign)\" " +
                                path,
                            &rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "H 高程 2 1\n");
}

// Saving over a file keeps what the file was: its permissions, a link
// that points to it; a read-only file is refused; no temporary file is left
// behind, and those of a save killed half-way are cleared.
TEST(Saving, KeepsPermissionsAndLinksAndRefusesReadOnlyTargets) {
  namespace fs = std::filesystem;
  const testsupport::TempDir tmp("dravik_cad_saving");
  const std::string dir = tmp.str();
  Drawing d;
  d.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 1, 0}));

  const std::string priv = dir + "/private.dxf";
  writeDxfFile(Drawing(), priv);
  ::chmod(priv.c_str(), 0600);
  writeDxfFile(d, priv);
  struct stat st {};
  ASSERT_EQ(::stat(priv.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(readDxfFile(priv)->modelSpace().size(), 1u);

  fs::create_directory(dir + "/real");
  writeDxfFile(Drawing(), dir + "/real/sheet.dxf");
  fs::create_symlink("real/sheet.dxf", dir + "/link.dxf");
  writeDxfFile(d, dir + "/link.dxf");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir + "/link.dxf")));
  EXPECT_EQ(readDxfFile(dir + "/real/sheet.dxf")->modelSpace().size(), 1u);

  const std::string locked = dir + "/locked.dxf";
  writeDxfFile(Drawing(), locked);
  const std::string before = testsupport::ReadBytes(locked);
  ::chmod(locked.c_str(), 0444);
  try {
    writeDxfFile(d, locked);
    FAIL() << "a read-only file was replaced";
  } catch (const DxfFileError& e) {
    EXPECT_NE(std::string(e.what()).find("只读"), std::string::npos) << e.what();
  }
  EXPECT_EQ(testsupport::ReadBytes(locked), before);

  // a temporary file of a save whose process is gone
  const std::string stale = dir + "/.private.dxf.tmp999999999";
  testsupport::WriteBytes(stale, "half a drawing");
  writeDxfFile(d, priv);
  EXPECT_FALSE(fs::exists(stale));
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace dravik::cad
