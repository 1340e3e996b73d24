// -LAYER as the system sends it: the layers of the drawing after each string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/command_line/command_line_testutil.h"

namespace dravik::cad {
namespace {

struct LayerCase {
  const char* name;
  std::string sent;
  // Every layer after, in table order: name, then "on"/"off", "F" when
  // frozen, "L" when locked, the colour.
  std::string layers;
  std::string current;  // $CLAYER after
  std::string printed;  // a line the command printed ("" none asked for)
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class LayerCommandTest : public testutil::CommandLineSession, public ::testing::WithParamInterface<LayerCase> {
 protected:
  // Before each case: "A" off and frozen, "B", "C1" locked, "C2".
  void SetUp() override {
    CommandLineSession::SetUp();
    Layer& a = db().layers().edit(db().addLayer("A"));
    a.off = true;
    a.setFrozen(true);
    db().addLayer("B");
    db().layers().edit(db().addLayer("C1")).setLocked(true);
    db().addLayer("C2");
  }
  std::string Layers() {
    std::string out;
    for (const auto& l : db().layers()) {
      out += (out.empty() ? "" : " ") + l->name.str() + ":" + (l->off ? "off" : "on");
      if (l->frozen()) out += "F";
      if (l->locked()) out += "L";
      out += std::to_string(l->color);
    }
    return out;
  }
};

TEST_P(LayerCommandTest, TheLayersAfterTheString) {
  const LayerCase& c = GetParam();
  Send(c.sent);
  EXPECT_EQ(Layers(), c.layers);
  EXPECT_EQ(db().header().getString("$CLAYER", "0"), c.current);
  if (!c.printed.empty()) EXPECT_TRUE(Printed(c.printed)) << ::testing::PrintToString(cl().Output());
  EXPECT_TRUE(user.Prompts().empty()) << "no answer was left to the user";
}

const std::string kBefore = "0:on7 A:offF7 B:on7 C1:onL7 C2:on7";

INSTANTIATE_TEST_SUITE_P(
    Strings, LayerCommandTest,
    ::testing::Values(
        // Making an existing layer current switches it on and thaws it.
        LayerCase{"MakeThawsAndSwitchesOn", "-layer\rm\rA\r\r", "0:on7 A:on7 B:on7 C1:onL7 C2:on7", "A", ""},
        LayerCase{"MakeNew", "-layer\rm\rD\r\r", kBefore + " D:on7", "D", ""},
        // A frozen layer is never made current by Set.
        LayerCase{"SetFrozenRefused", "-layer\rs\rA\r\r", kBefore, "0", "不能将冻结图层置为当前。"},
        LayerCase{"SetMissing", "-layer\rs\rZZ\r\r", kBefore, "0", "找不到图层“ZZ”。"},
        // New makes each name of the list and leaves the current layer.
        LayerCase{"NewList", "-layer\rn\rX,Y\r\r", kBefore + " X:on7 Y:on7", "0", ""},
        // Freezing every layer leaves the current one thawed.
        LayerCase{"FreezeAllButCurrent", "-layer\rs\rB\rf\r*\r\r", "0:onF7 A:offF7 B:on7 C1:onFL7 C2:onF7", "B",
                  "不能冻结当前图层。"},
        LayerCase{"ThawByWildcard", "-layer\rt\rA*\r\r", "0:on7 A:off7 B:on7 C1:onL7 C2:on7", "0", ""},
        // Lock and unlock by a wildcard reach only the layers it matches.
        LayerCase{"LockByWildcard", "-layer\rlo\rC*\r\r", "0:on7 A:offF7 B:on7 C1:onL7 C2:onL7", "0", ""},
        LayerCase{"UnlockAList", "-layer\ru\rC1,B\r\r", "0:on7 A:offF7 B:on7 C1:on7 C2:on7", "0", ""},
        // Switching the current layer off is asked first: Yes does it.
        LayerCase{"OffCurrentOnYes", "-layer\roff\r0\ry\r\r", "0:off7 A:offF7 B:on7 C1:onL7 C2:on7", "0", ""},
        LayerCase{"OnAll", "-layer\ron\r*\r\r", "0:on7 A:onF7 B:on7 C1:onL7 C2:on7", "0", ""},
        // A colour for a list; Enter at the list gives the current layer.
        LayerCase{"ColorOfAList", "-layer\rc\r3\rB,C2\r\r", "0:on7 A:offF7 B:on3 C1:onL7 C2:on3", "0", ""},
        LayerCase{"ColorOfTheCurrent", "-layer\rc\r5\r\r\r", "0:on5 A:offF7 B:on7 C1:onL7 C2:on7", "0", ""},
        LayerCase{"ColorOutOfRange", "-layer\rc\r256\r\r", kBefore, "0", "颜色号无效。"},
        LayerCase{"UnknownLinetype", "-layer\rl\rNOSUCHLT\r\r", kBefore, "0", "找不到线型“NOSUCHLT”。"},
        // Several options in one string, each on the state the last left.
        LayerCase{"MakeThenLockThenColor", "-layer\rm\rE\rlo\rE\rc\r2\r\r\r", kBefore + " E:onL2", "E", ""}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dravik::cad
