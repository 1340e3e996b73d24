// Undo groups (the document's StartUndoMark .. EndUndoMark): whatever the
// automation calls and the strings sent between the marks changed is one
// step of U; and pick-first selection of the commands the user types.
#include <gtest/gtest.h>

#include <algorithm>

#include "cad/command_line/command_line.h"
#include "cad/db/entities.h"
#include "cad/db/undo_log.h"
#include "cad/dxf/dxf_io.h"

namespace dravik::cad {
namespace {

class UndoGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session = server.Start();
    doc = session->NewDrawing();
    s = session->ActiveState();
  }
  CadCommandLine& cl() { return static_cast<CadCommandLine&>(*session->GetCommandLine()); }
  Drawing& db() { return s->db(); }
  void Send(const std::string& text) { doc->SendCommand(text); }
  void Type(const std::string& text) { cl().ExecuteTyped(s, text); }
  std::string Last() const { return const_cast<UndoGroupTest*>(this)->cl().Output().back(); }
  host::EntityPtr Line(double y, const std::string& layer = "0") {
    auto e = doc->ModelSpace()->AddLine({0, y, 0}, {10, y, 0});
    e->SetLayer(layer);
    return e;
  }
  // The drawing as a file holds it: a change undone leaves no trace but
  // the handle seed.
  std::string Entities() {
    std::string dxf = writeDxfString(db());
    const std::size_t a = dxf.find("ENTITIES"), b = dxf.find("ENDSEC", a);
    return dxf.substr(a, b - a);
  }

  ScriptedUser user;
  CadServer server{user};
  std::shared_ptr<CadSession> session;
  host::DocumentPtr doc;
  DocStatePtr s;
};

// Every kind of change a command makes through the automation interface,
// mixed with strings it sends, is taken back by one U, in place: the
// entities keep their handles and their places in the drawing.
TEST_F(UndoGroupTest, OneUTakesBackEverythingBetweenTheMarks) {
  doc->Layers().Add("NumZJ");
  auto text = doc->ModelSpace()->AddText("12", {5, 5, 0}, 2);
  auto a = Line(0), b = Line(1), c = Line(2), d = Line(3);
  host::XDataArrays code;
  code.push(1001, std::string("SOUTH"));
  code.push(1000, std::string("141101"));
  b->SetXData(code);
  Send("regen\r");  // the drawing as the user has it
  const std::string before = Entities();
  const std::size_t steps = s->undoLog.size();

  doc->StartUndoMark("数字分层");
  text->SetLayer("NumZJ");
  text->SetTextString("13");
  a->SetColor(1);
  a->Move({0, 0, 0}, {5, 5, 0});
  code.values[1] = std::string("999999");
  b->SetXData(code);
  Send("erase\r(handent \"" + c->Handle() + "\")\r\r");
  a->SetLineweight(30);  // after a string: another part of the same step
  auto made = doc->ModelSpace()->AddLine({0, 9, 0}, {1, 9, 0});
  made->SetColor(3);
  d->Delete();
  doc->EndUndoMark();
  ASSERT_EQ(s->undoLog.size(), steps + 1) << "one step";
  const std::string textHandle = text->Handle();
  EXPECT_EQ(s->undoLog.back().before.size(), 3u) << "a copy of each entity changed, once";

  Send("u\r");
  EXPECT_EQ(Last(), "已放弃: 数字分层");
  // Put back in place: the same handle, the same place in the drawing.
  ASSERT_NE(db().entityByHandle(handleFromHex(textHandle)), nullptr);
  EXPECT_EQ(&db().modelSpace()[0], db().entityByHandle(handleFromHex(textHandle)));
  EXPECT_EQ(Entities(), before);

  Send("u\r");  // what came before the group: the entities added
  Send("u\r");
  Send("u\r");
  EXPECT_EQ(Last(), "没有可放弃的操作。");
}

// Inside a group a U sent takes back the last part alone, as the text
// wipeout's "undo 1 " and a write-block's "_U" expect; the end of the
// group still makes one step of what is left.
TEST_F(UndoGroupTest, AnUndoSentInsideTheGroupTakesBackItsLastPartOnly) {
  auto kept = Line(0), river = Line(1);
  const Handle riverHandle = handleFromHex(river->Handle());
  Send("regen\r");
  const std::string before = Entities();
  doc->StartUndoMark("遮盖");
  kept->SetColor(5);
  Send("wipeout\r0,0\r4,0\r4,2\r0,2\r\r");
  river->Delete();
  Send("undo 1 ");
  ASSERT_NE(db().entityByHandle(riverHandle), nullptr) << "the text is back";
  EXPECT_EQ(&db().modelSpace().back(), db().entityByHandle(riverHandle)) << "above the wipeout";
  EXPECT_EQ(doc->HandleToObject(kept->Handle())->Color(), 5) << "the earlier change stays";
  EXPECT_EQ(db().modelSpace().size(), 3u) << "the wipeout stays";
  doc->EndUndoMark();
  Send("u\r");
  EXPECT_EQ(Last(), "已放弃: 遮盖");
  EXPECT_EQ(Entities(), before);
}

// A colour set by a check through the automation interface, or by CHANGE ›
// Color, is the colour every reader shows: the true colour and colour name
// drawings of other programs carry beside the ACI colour go with it, and
// U puts both back.
TEST_F(UndoGroupTest, ASetColourOutweighsNoTrueColourAndUPutsItBack) {
  auto flagged = Line(0), changed = Line(1);
  Entity* ents[] = {db().entityByHandle(handleFromHex(flagged->Handle())),
                    db().entityByHandle(handleFromHex(changed->Handle()))};
  for (Entity* e : ents) {
    e->color = 3;
    e->trueColor = 0x00FF00;
    e->colorName = Name("RAL$6018");
  }
  Send("regen\r");
  const std::string before = Entities();
  ASSERT_NE(before.find("\n420\n"), std::string::npos);
  ASSERT_NE(before.find("\n430\nRAL$6018\n"), std::string::npos);

  doc->StartUndoMark("闭合性检查");
  flagged->SetColor(1);
  doc->EndUndoMark();
  Send("change\r(handent \"" + changed->Handle() + "\")\r\rp\rc\r5\r\r");
  for (Entity* e : ents) {
    EXPECT_EQ(e->trueColor, -1);
    EXPECT_TRUE(e->colorName.empty());
  }
  EXPECT_EQ(ents[0]->color, 1);
  EXPECT_EQ(ents[1]->color, 5);
  const std::string set = Entities();
  EXPECT_EQ(set.find("\n420\n"), std::string::npos) << set;
  EXPECT_EQ(set.find("\n430\n"), std::string::npos) << set;

  Send("u\r");
  Send("u\r");
  EXPECT_EQ(Entities(), before);

  // a layer's the same
  doc->Layers().Add("Wall");
  db().layers().edit("Wall")->trueColor = 0x00FF00;
  doc->StartUndoMark("图层颜色");
  doc->Layers().Item("Wall")->SetColor(1);
  doc->EndUndoMark();
  EXPECT_EQ(db().layers().find("Wall")->trueColor, -1);
  Send("u\r");
  EXPECT_EQ(db().layers().find("Wall")->trueColor, 0x00FF00);
}

// Marks nest: the outermost counts.  An end without a start does nothing,
// and changes outside any group keep no copies.
TEST_F(UndoGroupTest, MarksNestAndChangesOutsideAGroupKeepNoCopies) {
  auto a = Line(0);
  const std::string handle = a->Handle();
  doc->EndUndoMark();
  a->SetColor(2);
  EXPECT_TRUE(s->changedBefore.empty());
  Send("regen\r");
  const std::size_t steps = s->undoLog.size();
  doc->StartUndoMark("外");
  doc->StartUndoMark("内");
  a->SetColor(3);
  doc->EndUndoMark();
  a->SetColor(4);
  doc->EndUndoMark();
  ASSERT_EQ(s->undoLog.size(), steps + 1);
  Send("u\r");
  EXPECT_EQ(Last(), "已放弃: 外");
  EXPECT_EQ(doc->HandleToObject(handle)->Color(), 2);
}

// A call that changes only an entity's properties keeps them alone, not a
// copy of the entity: U puts them back on the live entity, which every
// object holding it still names.  Properties are put back after copies, so
// they count only where they are older than the copy of their entity: a
// command's change between two of them is taken back as well.
TEST_F(UndoGroupTest, PropertiesAloneAreKeptAndPutBackOnTheLiveEntity) {
  doc->Layers().Add("A");
  doc->Layers().Add("B");
  auto a = Line(0), b = Line(1), c = Line(2);
  Send("regen\r");
  const std::string before = Entities();
  doc->StartUndoMark("着色");
  a->SetColor(4);
  a->SetColor(5);
  a->SetLineweight(30);
  a->SetVisible(false);
  b->SetLayer("B");                                                   // then a command changes it again
  Send("change\r(handent \"" + b->Handle() + "\")\r\rp\rla\rA\r\r");  // (a copy of b on layer B)
  Send("change\r(handent \"" + c->Handle() + "\")\r\rp\rla\rA\r\r");  // a copy of c first
  c->SetLayer("B");
  doc->EndUndoMark();
  ASSERT_EQ(db().entityByHandle(handleFromHex(b->Handle()))->layer.str(), "A") << user.TranscriptText();
  EXPECT_EQ(s->undoLog.back().before.size(), 2u) << "copies of b and c, by the command";
  EXPECT_EQ(s->undoLog.back().properties.size(), 2u) << "a's and b's properties; c's came after its copy";

  Send("u\r");
  EXPECT_EQ(Last(), "已放弃: 着色");
  EXPECT_EQ(Entities(), before);
  EXPECT_EQ(a->Color(), 256) << "the object the program holds is the entity put back";
  EXPECT_TRUE(a->Visible());
}

// UNDO n names each step it takes back, and says when the log ran out.
TEST_F(UndoGroupTest, UndoCountNamesEachStepAndTheEnd) {
  auto a = Line(0), b = Line(1);
  Send("regen\r");
  Send("erase\r(handent \"" + a->Handle() + "\")\r\r");
  Send("erase\r(handent \"" + b->Handle() + "\")\r\r");
  Send("undo\r5\r");
  const auto& out = cl().Output();
  std::vector<std::string> said;
  for (const auto& line : out)
    if (line.starts_with("已放弃") || line.starts_with("所有") || line.starts_with("没有")) said.push_back(line);
  // (Entities added before the drawing's first string are in no step.)
  EXPECT_EQ(said, (std::vector<std::string>{"已放弃: ERASE", "已放弃: ERASE", "所有操作都已放弃"}));
  EXPECT_EQ(db().modelSpace().size(), 2u);
}

// A command the user types whose first question is the selection takes the
// gripped entities without asking, and the grips go; a string a program
// sends is answered by its own text, grips or not.
TEST_F(UndoGroupTest, TypedCommandsTakeTheGripsFirst) {
  auto a = Line(0), b = Line(1), c = Line(2);
  const Handle ha = handleFromHex(a->Handle()), hb = handleFromHex(b->Handle()), hc = handleFromHex(c->Handle());
  s->pickfirst = {ha};
  Send("erase\r(handent \"" + c->Handle() + "\")\r\r");
  EXPECT_EQ(db().entityByHandle(hc), nullptr);
  EXPECT_NE(db().entityByHandle(ha), nullptr);
  EXPECT_EQ(s->pickfirst, std::vector<Handle>{ha});

  Type("erase\r");
  EXPECT_EQ(db().entityByHandle(ha), nullptr);
  EXPECT_TRUE(s->pickfirst.empty());
  EXPECT_TRUE(user.Prompts().empty()) << user.TranscriptText();

  s->pickfirst = {hb};
  Type("move\r0,0\r5,0\r");
  EXPECT_DOUBLE_EQ(static_cast<cad::Line&>(*db().entityByHandle(hb)).start.x, 5);
  EXPECT_TRUE(user.Prompts().empty()) << user.TranscriptText();
  EXPECT_EQ(s->previousSelection, std::vector<Handle>{hb});

  // Grips of an entity erased since are no selection: the command asks.
  s->pickfirst = {ha};
  user.Queue(Answer::HandleSel({b->Handle()}));
  Type("erase\r");
  EXPECT_EQ(user.Prompts().size(), 1u);
  EXPECT_EQ(db().entityByHandle(hb), nullptr);
}

}  // namespace
}  // namespace dravik::cad
