// The fixture of every command test: our CAD running with one new drawing,
// answering through a scripted user, beside the scripted platform (boxes,
// input boxes, settings, drives, report viewer).  With it, builders of
// survey-sized drawings and readers of what a command left behind: the
// drawing, the command line, the boxes and the files on the test's drives.
//
//   class HouseTest : public testsupport::CadSessionTest {};
//
//   TEST_F(HouseTest, ...) {
//     auto house = Lw("JMD", {0, 0, 10, 0, 10, 10, 0, 10}, true);
//     Code(house, "SOUTH", "141101");
//     WillSelect({house});
//     RunTheCommand();
//     EXPECT_EQ(LayerOf(house), "JMD");
//     EXPECT_EQ(Bytes("d:\\watch.txt"), GbkLines({"..."}));
//   }
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cad/host/host_session.h"
#include "cad/host/scripted_user.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"
#include "shell/host/error.h"
#include "testsupport/files.h"

namespace dravik::cad {
class Drawing;
}

namespace dravik::testsupport {

// The corner of the test sheet.  Coordinates are survey sized (x about
// 500000, y about 2500000) so that precision faults show.
inline constexpr double kX = 500000;
inline constexpr double kY = 2500000;
// The point (dx, dy, z) from the corner of the sheet.
host::Point3 At(double dx, double dy, double z = 0);

struct SessionOptions {
  // Start the CAD with a new drawing at once; otherwise the test calls
  // StartCad() itself (and may test what happens with no CAD running).
  bool startCad = true;
  // The connect step's boxes are kept in connectBoxes ("title|icon|text",
  // icon 'C' or 'I') instead of being shown through the scripted platform.
  bool recordConnectBoxes = false;
  // The height of a Text() built without one.
  double textHeight = 3;
};

class CadSessionTest : public ::testing::Test {
 protected:
  explicit CadSessionTest(SessionOptions options = {});
  ~CadSessionTest() override;

  // The sheet and report helpers by their short names inside fixtures.
  static constexpr double kX = testsupport::kX;
  static constexpr double kY = testsupport::kY;
  static host::Point3 At(double dx, double dy, double z = 0) { return testsupport::At(dx, dy, z); }
  static std::string GbkLines(const std::vector<std::string>& lines) { return testsupport::GbkLines(lines); }

  // ---- The CAD ----------------------------------------------------------
  // Starts the CAD (when it is not running) with a new drawing.
  void StartCad();
  // Closes the CAD: every later lookup finds none.
  void StopCad() { server.Stop(); }
  // doc and ms follow the session's active drawing (after one was opened).
  void UseActiveDocument();
  // Opens a DXF file of this machine as the active drawing.
  void OpenDxf(const std::filesystem::path& file);
  // Writes the active drawing to a DXF file of this machine.
  void SaveDxf(const std::filesystem::path& file) const;
  // Runs a registered command by its control name, as the menus do.
  void Run(const std::string& control);

  // ---- Building the drawing (offsets from At(0, 0); the layer is made
  // when missing) ---------------------------------------------------------
  host::EntityPtr OnLayer(host::EntityPtr e, const std::string& layer);
  void AddLayers(const std::vector<std::string>& names);
  // A single-line text; its height is the options' textHeight unless given.
  host::EntityPtr Text(const std::string& layer, const std::string& s, double dx = 0, double dy = 0,
                       std::optional<double> height = std::nullopt);
  // A line from At(dx, dy) to At(dx + 10, dy + 10), or between two points.
  host::EntityPtr Line(const std::string& layer, double dx = 0, double dy = 0);
  host::EntityPtr Line(const std::string& layer, host::Point3 a, host::Point3 b);
  host::EntityPtr Point(const std::string& layer, double dx = 0, double dy = 0, double z = 0);
  host::EntityPtr Circle(const std::string& layer, double dx, double dy, double radius);
  // A lightweight polyline of two vertices, At(dx, dy) to At(dx + 10, dy + 5).
  host::EntityPtr Polyline(const std::string& layer, double dx = 0, double dy = 0);
  // A lightweight polyline through dx, dy pairs.
  host::EntityPtr Lw(const std::string& layer, const std::vector<double>& dxdy, bool closed = false);
  // The same through (dx, dy) points.
  host::EntityPtr Lw(const std::vector<std::pair<double, double>>& offsets, const std::string& layer = "0",
                     bool closed = false);
  // A closed lightweight polyline through (dx, dy) points.
  host::EntityPtr Closed(const std::vector<std::pair<double, double>>& offsets, const std::string& layer = "0");
  // An axis-parallel closed rectangle w × h, its lower-left corner at At(dx, dy).
  host::EntityPtr Rectangle(double dx, double dy, double w, double h, const std::string& layer = "0");
  // An old-style 2D polyline through dx, dy pairs (z 0).
  host::EntityPtr Old2d(const std::string& layer, const std::vector<double>& dxdy);
  // A block of a small circle of that radius about its origin (made once),
  // and an insert of a block (defined so when missing).
  void DefineBlock(const std::string& name, double radius = 0.2);
  host::EntityPtr Insert(const std::string& block, const std::string& layer, double dx, double dy, double z = 0);

  // ---- Extended data ----------------------------------------------------
  // Sets the entity's record of app: 1001 app, 1000 value.
  static void Code(const host::EntityPtr& e, const std::string& app, const std::string& value);
  // The strings of the entity's record of app after the 1001.
  static std::vector<std::string> Record(const host::EntityPtr& e, const std::string& app);
  // The first string after the 1001 of the entity's first record ("" when none).
  static std::string CodeOf(const host::EntityPtr& e);

  // ---- Reading the drawing ----------------------------------------------
  // The entity as it stands now (by its handle); nullptr when erased.
  host::EntityPtr Fresh(const host::EntityPtr& e) const;
  bool Gone(const host::EntityPtr& e) const { return Fresh(e) == nullptr; }
  // Model-space entities of one kind ("AcDbText"), oldest first.
  host::Entities All(const std::string& objectName) const;
  int CountOf(const std::string& objectName) const { return static_cast<int>(All(objectName).size()); }
  // Model-space entities added since model space held `count`.
  host::Entities AddedSince(int count) const;
  bool HasLayer(const std::string& name) const;
  bool LayerIsOn(const std::string& name) const;
  // The entity's layer as it stands now, upper case (layer names have no case).
  std::string LayerOf(const host::EntityPtr& e) const;
  bool HasSet(const std::string& name) const;
  int SetCount(const std::string& name) const;
  // The handles of the drawing's gripped selection.
  std::vector<std::string> Gripped() const;
  // The entity's draw-order rank (front > 0, back < 0; 0 when never moved).
  long Rank(const host::EntityPtr& e) const;
  cad::Point2 ViewCenter() const;
  double ViewHeight() const;

  // ---- The user -----------------------------------------------------------
  // The next on-screen selection: these entities.
  void WillSelect(const host::Entities& entities);
  // The next answers typed ("" is Enter).
  void WillType(const std::vector<std::string>& answers);
  // An on-screen selection answered by a window over the whole sheet.
  static cad::Answer Everything() { return cad::Answer::WindowSel(At(-100, -100), At(1000, 1000)); }
  // The Esc key is held down at the given poll of the key state.
  void EscAtPoll(int n) { ui.keys.PressEscAtPoll(n); }

  // ---- The command line and the boxes -----------------------------------
  // The strings sent to the command line, in order.
  std::vector<std::string> Sent() const;
  // What the command line printed: no prompts, no count of found objects.
  std::vector<std::string> Printed() const;
  std::vector<std::string> Prompts() const { return user.Prompts(); }
  // Every prompt and printed line, joined.
  std::string Transcript() const { return user.TranscriptText(); }
  // The message boxes shown, as "title|text".
  std::vector<std::string> Boxes() const;
  // The same as "title|icon|text", the program's title for an empty one.
  std::vector<std::string> IconBoxes() const;

  // ---- Files on the test's drives (Windows paths, "d:\\watch.txt") ---------
  // Writes a text file (GBK, CR LF), making folders.
  void WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines);
  void WriteBytes(const std::string& windowsPath, const std::string& bytes);
  // A small picture (PNG bytes, whatever the extension).
  void WriteImage(const std::string& windowsPath, int width = 4, int height = 2);
  // A drawing file made by another CAD session: `build` fills its model space.
  void WriteDrawing(const std::string& windowsPath, const std::function<void(const host::BlockPtr&)>& build);
  // The bytes of a file ("" when missing); whether it is there.
  std::string Bytes(const std::string& windowsPath) const;
  bool Exists(const std::string& windowsPath) const;
  // A text file's lines as the program reads them (GBK or UTF-8; none
  // when the file is missing).
  std::vector<std::string> ReadLines(const std::string& windowsPath) const;
  // A drawing file read back (nullptr when it cannot be read).
  std::unique_ptr<cad::Drawing> ReadDrawing(const std::string& windowsPath) const;
  // How many times a report file was shown in the viewer.
  int NotepadShown() const { return static_cast<int>(ui.launcher.texts.size()); }
  // The text of the last report shown in the viewer, as it was then ("" when none).
  std::string LastReportShown() const { return ui.launcher.texts.empty() ? "" : ui.launcher.texts.back().text; }

  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server{user};
  std::shared_ptr<cad::CadSession> session;
  host::DocumentPtr doc;
  host::BlockPtr ms;
  std::vector<std::string> connectBoxes;

 private:
  SessionOptions options_;
};

// A fixture whose only difference is its options:
//   using TerrainTest = testsupport::SessionTestWith<{.textHeight = 1}>;
template <SessionOptions kOptions>
class SessionTestWith : public CadSessionTest {
 protected:
  SessionTestWith() : CadSessionTest(kOptions) {}
};

}  // namespace dravik::testsupport
