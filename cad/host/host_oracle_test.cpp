// A drawing written by the independent DXF library, changed through the
// automation API as a command changes it, saved, and read back by that
// library: it sees exactly the change and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "cad/cad_testutil.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"
#include "shell/host/connect.h"

namespace dravik::cad {
namespace {

// A newline at the end of the text adds no empty last line, since getline stops there.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Takes what lies between the 7 characters of "ENTITY " and the first bar, so "ENTITY 2F|LINE|"
// gives "2F". A line of another sort, such as a layer, gives an empty string.
std::string HandleOf(const std::string& line) {
  return line.rfind("ENTITY ", 0) == 0 ? line.substr(7, line.find('|') - 7) : std::string();
}

TEST(HostOracle, ChangesMadeThroughTheApiAreAllTheOracleSeesChanged) {
  for (std::string version : {"R2004", "R2018"}) {
    const testsupport::TempDir tmp("dravik_cad_api_change_" + version);
    const std::string dir = tmp.str();
    const std::string in = dir + "/in.dxf", out = dir + "/out.dxf";
    int rc = 0;
    testutil::oracle("make " + version + " " + in, &rc);
    ASSERT_EQ(rc, 0);
    // Taken before any edit, as the baseline for the comparison below.
    const std::vector<std::string> before = Lines(testutil::oracle("dump " + in, &rc));

    ScriptedUser user;
    CadServer server(user);
    server.Start()->OpenDrawing(readDxfFile(in), in);
    host::SetApplicationServer(&server);
    auto doc = server.Session()->ActiveDocument();
    auto ms = doc->ModelSpace();

    // The annotation-class road: a text gets class code, layer and colour.
    std::string textHandle, circleHandle;
    for (int i = 0; i < ms->Count(); ++i) {
      auto e = ms->Item(i);
      // The text must start on layer "0", so that its move to the new layer shows as a change.
      if (textHandle.empty() && e->ObjectName() == "AcDbText" && e->Layer() == "0") textHandle = e->Handle();
      if (circleHandle.empty() && e->ObjectName() == "AcDbCircle") circleHandle = e->Handle();
    }
    ASSERT_FALSE(textHandle.empty());
    ASSERT_FALSE(circleHandle.empty());
    auto text = doc->HandleToObject(textHandle);
    host::XDataArrays x;
    // In DXF extended data, group 1001 names the application and opens its group, so it goes
    // before the 1000 string.
    x.push(1001, std::string("GISID"));
    x.push(1000, std::string("40900201"));
    text->SetXData(x);
    doc->Layers().Add("dlss");
    text->SetLayer("dlss");
    text->SetColor(3);
    doc->HandleToObject(circleHandle)->Delete();
    auto added = ms->AddLine({500000, 2500000, 0}, {500010, 2500010, 0});
    doc->SaveAs(out);
    // The registered pointer refers to the local server, so it is cleared before that object goes
    // out of scope at the end of this pass.
    host::SetApplicationServer(nullptr);

    EXPECT_EQ(testutil::oracle("audit " + out, &rc).substr(0, 16), "errors 0 fixes 0") << version;
    const std::vector<std::string> after = Lines(testutil::oracle("dump " + out, &rc));
    ASSERT_EQ(rc, 0);
    // Every line the oracle sees differently belongs to a change we made.
    const std::set<std::string> changed = {textHandle, circleHandle, added->Handle()};
    const std::string newLayer = "LAYER dlss|7|1|0|0|Continuous";
    // set_difference needs sorted ranges. Sorting copies also makes the order of the dump
    // irrelevant, while repeated lines still count one by one.
    std::vector<std::string> sortedBefore = before, sortedAfter = after, onlyBefore, onlyAfter;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    std::set_difference(sortedBefore.begin(), sortedBefore.end(), sortedAfter.begin(), sortedAfter.end(),
                        std::back_inserter(onlyBefore));
    std::set_difference(sortedAfter.begin(), sortedAfter.end(), sortedBefore.begin(), sortedBefore.end(),
                        std::back_inserter(onlyAfter));
    // The edited text should appear in both differences, the deleted circle only here and the
    // added line only in the next one.
    for (const auto& l : onlyBefore) EXPECT_TRUE(changed.count(HandleOf(l))) << version << " lost: " << l;
    // The new layer's line has no entity handle, so it is allowed by its exact text; a difference
    // in any other non-entity line fails.
    for (const auto& l : onlyAfter)
      EXPECT_TRUE(l == newLayer || changed.count(HandleOf(l))) << version << " new: " << l;
    // And each change is there as made.
    auto find = [&](const std::string& h) {
      for (const auto& l : after)
        if (HandleOf(l) == h) return l;
      // An empty result means that the handle is absent from the saved file, which is what the
      // deleted circle's check relies on.
      return std::string();
    };
    EXPECT_NE(find(textHandle).find("|dlss|3|"), std::string::npos) << find(textHandle);
    EXPECT_NE(find(textHandle).find("1001=GISID;1000=40900201"), std::string::npos) << find(textHandle);
    EXPECT_EQ(find(circleHandle), "");
    EXPECT_NE(find(added->Handle()).find("|LINE|"), std::string::npos);
    EXPECT_NE(std::find(after.begin(), after.end(), newLayer), after.end());
  }
}

}  // namespace
}  // namespace dravik::cad
