// The editing commands as the system sends them, on the previous selection:
// what the selected line and an unselected one hold after each string.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cad/cad_testutil.h"
#include "cad/command_line/command_line_testutil.h"
#include "cad/dxf/dxf_io.h"

namespace dravik::cad {
namespace {

struct EditCase {
  const char* name;
  std::string sent;
  std::string picked;      // the selected line after: see Describe
  std::string printed;     // a line the command printed ("" none asked for)
  bool lockFirst = false;  // the selection's layer locked before the string
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditCommandTest : public testutil::CommandLineSession, public ::testing::WithParamInterface<EditCase> {
 protected:
  // A line's layer, colour, lineweight, linetype scale and ends; "erased"
  // when it is gone.
  std::string Describe(Handle h) {
    const Entity* e = db().entityByHandle(h);
    if (!e) return "erased";
    const auto& l = static_cast<const Line&>(*e);
    char ends[96];
    std::snprintf(ends, sizeof ends, "(%g,%g,%g)-(%g,%g,%g)", l.start.x, l.start.y, l.start.z, l.end.x, l.end.y,
                  l.end.z);
    char scale[16];
    std::snprintf(scale, sizeof scale, "%g", l.linetypeScale);
    return l.layer.str() + " c" + std::to_string(l.color) + " w" + std::to_string(l.lineweight) + " s" + scale + " " +
           ends;
  }
};

TEST_P(EditCommandTest, TheSelectionChangesAndNothingElse) {
  const EditCase& c = GetParam();
  const Handle picked = AddLine({0, 0, 0}, {1, 0, 0}, "P").handle;
  const Handle other = AddLine({0, 5, 0}, {1, 5, 0}).handle;
  const std::string otherBefore = Describe(other);
  SelectLayer("P");
  if (c.lockFirst) db().layers().edit("P")->setLocked(true);
  Send(c.sent);
  EXPECT_EQ(Describe(picked), c.picked);
  EXPECT_EQ(Describe(other), otherBefore) << "an unselected line changed";
  if (!c.printed.empty()) EXPECT_TRUE(Printed(c.printed)) << ::testing::PrintToString(cl().Output());
  EXPECT_TRUE(user.Prompts().empty()) << "no answer was left to the user";
}

const char* const kUnchanged = "P c256 w-1 s1 (0,0,0)-(1,0,0)";

INSTANTIATE_TEST_SUITE_P(
    Strings, EditCommandTest,
    ::testing::Values(
        EditCase{"ChangeColor", "change\rp\r\rp\rc\r3\r\r", "P c3 w-1 s1 (0,0,0)-(1,0,0)", ""},
        EditCase{"ChangeColorByBlock", "change\rp\r\rp\rc\rbyblock\r\r", "P c0 w-1 s1 (0,0,0)-(1,0,0)", ""},
        EditCase{"ChangeColorByBlockShortened", "change\rp\r\rp\rc\rb\r\r", "P c0 w-1 s1 (0,0,0)-(1,0,0)", ""},
        EditCase{"ChangeColorOutOfRange", "change\rp\r\rp\rc\r300\r\r", kUnchanged, "颜色号无效。"},
        // Several properties in one string, each applied in turn.
        EditCase{"ChangeLayerElevationScaleWeight", "change\rp\r\rp\rla\rNEW\re\r2.5\rs\r3\rlw\r0.3\r\r",
                 "NEW c256 w30 s3 (0,0,2.5)-(1,0,2.5)", ""},
        // A typed width the format lacks takes the nearest weight it has;
        // halfway between two, the heavier.  Beyond them all it is
        // refused and asked again; the keywords and Enter still answer.
        EditCase{"ChangeWeightNearest", "change\rp\r\rp\rlw\r0.33\r\r", "P c256 w35 s1 (0,0,0)-(1,0,0)", ""},
        EditCase{"ChangeWeightNearestBelow", "change\rp\r\rp\rlw\r0.22\r\r", "P c256 w20 s1 (0,0,0)-(1,0,0)", ""},
        EditCase{"ChangeWeightHalfwayTakesHeavier", "change\rp\r\rp\rlw\r0.325\r\r", "P c256 w35 s1 (0,0,0)-(1,0,0)",
                 ""},
        EditCase{"ChangeWeightHalfwayThin", "change\rp\r\rp\rlw\r0.07\r\r", "P c256 w9 s1 (0,0,0)-(1,0,0)", ""},
        EditCase{"ChangeWeightAlmostNone", "change\rp\r\rp\rlw\r0.001\r\r", "P c256 w0 s1 (0,0,0)-(1,0,0)", ""},
        EditCase{"ChangeWeightHeaviest", "change\rp\r\rp\rlw\r2.11\r\r", "P c256 w211 s1 (0,0,0)-(1,0,0)", ""},
        EditCase{"ChangeWeightTooHeavyAskedAgain", "change\rp\r\rp\rlw\r2.5\r0.5\r\r", "P c256 w50 s1 (0,0,0)-(1,0,0)",
                 "线宽无效，须在 0 到 2.11 毫米之间。"},
        EditCase{"ChangeWeightNegativeAskedAgain", "change\rp\r\rp\rlw\r-0.3\rbyblock\r\r",
                 "P c256 w-2 s1 (0,0,0)-(1,0,0)", "线宽无效，须在 0 到 2.11 毫米之间。"},
        EditCase{"ChangeWeightDefault", "change\rp\r\rp\rlw\rdefault\r\r", "P c256 w-3 s1 (0,0,0)-(1,0,0)", ""},
        EditCase{"ChangeWeightByLayerShortened", "change\rp\r\rp\rlw\r0.5\rlw\rl\r\r", kUnchanged, ""},
        EditCase{"ChangeWeightEnterIsByLayer", "change\rp\r\rp\rlw\r0.5\rlw\r\r\r", kUnchanged, ""},
        EditCase{"ChangeLayerInvalidName", "change\rp\r\rp\rla\ra<b\r\r", kUnchanged, "图层名无效。"},
        EditCase{"ChangeUnknownLinetype", "change\rp\r\rp\rlt\rNOSUCHLT\r\r", kUnchanged, "找不到线型“NOSUCHLT”。"},
        // MOVE: base and second point, Enter at the second (the first point
        // is the displacement), and Enter at the base (a displacement).
        EditCase{"MoveBaseToSecond", "move\rp\r\r1,1\r4,5\r", "P c256 w-1 s1 (3,4,0)-(4,4,0)", ""},
        EditCase{"MoveFirstPointIsDisplacement", "move\rp\r\r2,3\r\r", "P c256 w-1 s1 (2,3,0)-(3,3,0)", ""},
        EditCase{"MoveByDisplacement", "move\rp\r\r\r-5,6\r", "P c256 w-1 s1 (-5,6,0)-(-4,6,0)", ""},
        EditCase{"Erase", "erase\rp\r\r", "erased", ""},
        // MATCHPROP: the other line's properties; its prompt offers only
        // what it takes (objects, no settings).
        EditCase{"MatchProp", "matchprop\r0.5,5\rp\r\r", "0 c256 w-1 s1 (0,0,0)-(1,0,0)", "选择目标对象: p"},
        // A locked layer keeps its entities whatever the command.
        EditCase{"EraseLocked", "erase\rp\r\r", kUnchanged, "1 个在锁定的图层上。", true},
        EditCase{"MoveLocked", "move\rp\r\r1,1\r4,5\r", kUnchanged, "1 个在锁定的图层上。", true},
        EditCase{"ChangeLocked", "change\rp\r\rp\rc\r3\r\r", kUnchanged, "1 个在锁定的图层上。", true}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

using ChangeCommandTest = testutil::CommandLineSession;

// Widths typed as a user types them, saved: ezdxf's audit finds no
// lineweight to change.
TEST_F(ChangeCommandTest, TypedWeightsSaveAsOnesOtherReadersKeep) {
  const char* const widths[] = {"0.33", "0.07", "0.12", "1", "1.7", "0.45", "0.275"};
  int k = 0;
  for (const char* w : widths) {
    const std::string layer = "W" + std::to_string(++k);
    AddLine({0, 0, 0}, {1, 0, 0}, layer.c_str());
    SelectLayer(layer);
    Send(std::string("change\rp\r\rp\rlw\r") + w + "\r\r");
  }
  const testsupport::TempDir tmp("dravik_change_weights");
  const std::string path = tmp.str() + "/weights.dxf";
  writeDxfFile(db(), path);
  int rc = 0;
  const std::string audit = testutil::oracle("audit " + path, &rc);
  EXPECT_EQ(rc, 0) << audit;
  EXPECT_EQ(audit.substr(0, 16), "errors 0 fixes 0") << audit;
}

}  // namespace
}  // namespace dravik::cad
