// A command run by the registry (a toolbar button, a menu item, a dialog's
// control) is one step of the drawing's undo, whatever it changed through
// the automation interface: U at the command line takes all of it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"
#include "shell/commands.h"
#include "testsupport/cad_session.h"

namespace dravik::shell {
namespace {

class CommandUndoTest : public testsupport::CadSessionTest {
 public:
  // What the commands of the table below use.
  using CadSessionTest::Code;
  using CadSessionTest::CountOf;
  using CadSessionTest::doc;
  using CadSessionTest::ms;

 protected:
  // Model space as a file holds it, entity by entity in handle order
  // (an entity erased and brought back comes back as the newest).
  std::string Entities() const {
    const std::string dxf = cad::writeDxfString(session->ActiveState()->db());
    const std::size_t a = dxf.find("ENTITIES"), b = dxf.find("ENDSEC", a);
    std::vector<std::string> each;
    for (std::size_t at = a, next; at < b; at = next) {
      next = std::min(b, dxf.find("\n  0\n", at + 1));
      each.push_back(dxf.substr(at, next - at));
    }
    std::sort(each.begin(), each.end());
    std::string all;
    for (const auto& e : each) all += e;
    return all;
  }
  bool Said(const std::string& line) const {
    const auto printed = Printed();
    return std::find(printed.begin(), printed.end(), line) != printed.end();
  }
};

struct Case {
  const char* name;
  std::function<void(CommandUndoTest&, host::Entities& texts, host::Entities& lines)> command;
};

class EachChange : public CommandUndoTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EachChange, IsTakenBackWholeByOneU) {
  AddLayers({"NumZJ"});
  host::Entities texts, lines;
  for (int i = 0; i < 8; ++i) texts.push_back(Text("DLSS", std::to_string(100 + i), i * 20, 0));
  for (int i = 0; i < 3; ++i) lines.push_back(Line("JMD", i * 20, 40));
  Code(lines[0], "SOUTH", "141101");
  doc->SendCommand("regen\r");  // the drawing as the user has it
  const std::string before = Entities();

  CommandRegistry::Instance().Register("Test_Undo", [&](int) { GetParam().command(*this, texts, lines); });
  Run("Test_Undo");
  CommandRegistry::Instance().Unregister("Test_Undo");
  ASSERT_NE(Entities(), before) << "the command changed nothing";

  doc->SendCommand("u\r");
  EXPECT_EQ(Entities(), before);
  EXPECT_TRUE(Said("已放弃: Test_Undo")) << Transcript();
}

using Texts = host::Entities;
using Lines = host::Entities;

const Case kCases[] = {
    {"layer",
     [](CommandUndoTest&, Texts& texts, Lines&) {
       for (auto& t : texts) t->SetLayer("NumZJ");
     }},
    {"colour_and_width",
     [](CommandUndoTest&, Texts& texts, Lines& lines) {
       texts[0]->SetColor(1);
       lines[1]->SetLineweight(30);
     }},
    {"text", [](CommandUndoTest&, Texts& texts, Lines&) { texts[3]->SetTextString("甲"); }},
    {"xdata",
     [](CommandUndoTest&, Texts&, Lines& lines) {
       CommandUndoTest::Code(lines[0], "SOUTH", "999999");
       CommandUndoTest::Code(lines[2], "GISID", "1");
     }},
    {"geometry",
     [](CommandUndoTest&, Texts& texts, Lines& lines) {
       lines[1]->Move({0, 0, 0}, {5, 5, 0});
       texts[1]->Rotate(texts[1]->InsertionPoint(), 1);
     }},
    {"adding",
     [](CommandUndoTest& t, Texts&, Lines&) {
       t.ms->AddLine({1, 2, 0}, {3, 4, 0})->SetColor(2);
       t.doc->SendCommand("rectang\r0,0\r5,5\r");
     }},
    {"erasing",
     [](CommandUndoTest& t, Texts& texts, Lines& lines) {
       lines[2]->Delete();
       t.doc->SendCommand("erase\r(handent \"" + texts[5]->Handle() + "\")\r\r");
     }},
    // The text wipeout's steps: a wipeout sent, the text erased and at once
    // brought back by "undo 1 ", which takes back that erase only.
    {"wipeout_with_undo_1",
     [](CommandUndoTest& t, Texts& texts, Lines&) {
       texts[2]->SetColor(3);
       t.doc->SendCommand("wipeout\r0,0\r4,0\r4,2\r0,2\r\r");
       const std::string text = texts[2]->Handle();
       texts[2]->Delete();
       t.doc->SendCommand("undo 1 ");
       EXPECT_EQ(t.doc->HandleToObject(text)->Color(), 3) << "the text came back as it was";
       EXPECT_EQ(t.CountOf("AcDbWipeout"), 1);
     }},
    // A step that fails ends the command; what it did before is undone too.
    {"failing",
     [](CommandUndoTest&, Texts& texts, Lines&) {
       texts[0]->SetLayer("NumZJ");
       texts[1]->SetLayer("没有这个图层");
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, EachChange, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Nothing left to undo is said as such, not as everything undone.
TEST_F(CommandUndoTest, UWithNothingToUndoSaysSo) {
  doc->SendCommand("u\r");
  EXPECT_TRUE(Said("没有可放弃的操作。")) << Transcript();
}

// A command that runs another is still one step, named after the outer one.
TEST_F(CommandUndoTest, ACommandRunByAnotherIsPartOfItsStep) {
  auto text = Text("DLSS", "1");
  doc->SendCommand("regen\r");
  const std::string before = Entities();
  auto& commands = CommandRegistry::Instance();
  commands.Register("Test_Inner", [&](int) { text->SetColor(4); });
  commands.Register("Test_Outer", [&](int) {
    text->SetLayer("0");
    commands.Run("Test_Inner");
    ms->AddCircle(At(1, 1), 2);
  });
  Run("Test_Outer");
  commands.Unregister("Test_Inner");
  commands.Unregister("Test_Outer");
  doc->SendCommand("u\r");
  EXPECT_EQ(Entities(), before);
  EXPECT_TRUE(Said("已放弃: Test_Outer")) << Transcript();
}

}  // namespace
}  // namespace dravik::shell
