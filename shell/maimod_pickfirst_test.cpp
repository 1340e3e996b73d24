// The Visual LISP bridge and the pickfirst handoff against our CAD.
#include "shell/maimod_pickfirst.h"

#include <gtest/gtest.h>

#include "cad/command_line/command_line.h"
#include "cad/command_line/lisp.h"
#include "cad/db/entities.h"
#include "cad/host/host_session.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/vlax.h"
#include "testsupport/cad_session.h"

namespace dravik::shell {
namespace {

class BridgeTest : public testsupport::CadSessionTest {
 protected:
  BridgeTest() {
    host::ConnectProbe();
    doc = host::AcadApp()->ActiveDocument();
    state = server.Session()->ActiveState();
  }
  host::SelectionSetPtr SetOf(int n) {
    auto set = doc->SelectionSets().Add("text");
    host::Entities items;
    for (int i = 0; i < n; ++i) items.push_back(doc->ModelSpace()->AddPoint({double(i), 0, 0}));
    set->AddItems(items);
    return set;
  }
  std::vector<std::string> Evaluated() { return state->lisp ? state->lisp->bridgeLog : std::vector<std::string>{}; }
  cad::CadCommandLine& cl() { return static_cast<cad::CadCommandLine&>(*server.Session()->GetCommandLine()); }

  cad::DocStatePtr state;
};

TEST_F(BridgeTest, SetPickFirstEvaluatesExactlyTheseExpressions) {
  auto set = SetOf(2);
  const std::string h1 = set->Item(0)->Handle(), h2 = set->Item(1)->Handle();
  MaiMod::SetPickFirst(set);
  EXPECT_EQ(Evaluated(),
            (std::vector<std::string>{"(setq ss (ssadd))", "(ssadd (handent \"" + h1 + "\")ss)",
                                      "(ssadd (handent \"" + h2 + "\")ss)", "(sssetfirst nil ss)", "(setq ss nil)"}));
  EXPECT_EQ(state->pickfirst.size(), 2u);
  EXPECT_TRUE(state->lisp->Get("ss")->IsNil()) << "ss is nil afterwards";
}

TEST_F(BridgeTest, AnEmptySetStillSetsAndClears) {
  state->pickfirst = {1};
  MaiMod::SetPickFirst(SetOf(0));
  EXPECT_EQ(Evaluated(), (std::vector<std::string>{"(setq ss (ssadd))", "(sssetfirst nil ss)", "(setq ss nil)"}));
  EXPECT_TRUE(state->pickfirst.empty());
}

TEST_F(BridgeTest, HandoffGripsUpTo1500AndAlwaysRedraws) {
  struct Case {
    int size;
    bool gripped;
  };
  for (const Case& c : {Case{1500, true}, Case{1501, false}}) {
    auto set = SetOf(c.size);
    const std::size_t before = cl().Sent().size();
    EXPECT_EQ(MaiMod::PickfirstHandoff(doc, set), c.gripped) << c.size;
    const std::vector<std::string> all = cl().Sent();
    std::vector<std::string> sent(all.begin() + before, all.end());
    if (c.gripped)
      EXPECT_EQ(sent, (std::vector<std::string>{"(vl-load-com)\r", "REDRAW "}));
    else
      EXPECT_EQ(sent, std::vector<std::string>{"REDRAW "});
    // A set too large leaves the grips of the one before as they were.
    EXPECT_EQ(state->pickfirst.size(), 1500u);
    set->Delete();
  }
}

TEST_F(BridgeTest, VersionRuleChoosesTheInterfaceObject) {
  struct Case {
    const char* version;
    const char* progId;
  };
  const Case cases[] = {{"15.0", "VL.Application.1"},
                        {"16.2s (LMS Tech)", "VL.Application.16"},
                        {"17.0", "VL.Application.16"},
                        {"18.1s", "VL.Application.16"},
                        {"14.01", ""},
                        {"9.0", ""}};
  for (const auto& c : cases) EXPECT_EQ(VlProgId(MajorRelease(c.version)), c.progId) << c.version;
  server.Session()->SetVersion("15.0");
  EXPECT_NO_THROW(VLAX());
  server.Session()->SetVersion("14.01");
  EXPECT_THROW(VLAX(), host::HostError);
  // The failure passes through SetPickFirst; the handoff goes on to REDRAW.
  auto set = SetOf(1);
  EXPECT_THROW(MaiMod::SetPickFirst(set), host::HostError);
  EXPECT_FALSE(MaiMod::PickfirstHandoff(doc, set));
  EXPECT_EQ(cl().Sent().back(), "REDRAW ");
}

TEST_F(BridgeTest, ReadFailurePassesAndEvalFailureGivesEmptyText) {
  VLAX bridge;
  EXPECT_THROW(bridge.EvalLispExpression("(setq x"), host::HostError);
  EXPECT_EQ(bridge.EvalLispExpression("(nosuchfunction)"), host::Variant(std::string()));
  EXPECT_EQ(bridge.EvalLispExpression("(car (list 7 8))"), host::Variant(std::int32_t{7}));
}

TEST_F(BridgeTest, NoCadMeansNoBridge) {
  server.Stop();
  EXPECT_THROW(VLAX(), host::HostError);
}

}  // namespace
}  // namespace dravik::shell
