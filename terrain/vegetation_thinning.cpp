#include "terrain/vegetation_thinning.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/command_text.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "terrain/elevation.h"
#include "terrain/terrain_steps.h"
#include "terrain/vegetation_symbols.h"

namespace dravik::terrain {

namespace basic = platform::basic;

std::string ThinningIntroduction() {
  return std::string("操作步骤：（程序需要CASS功能支持），主要在地形图缩编中应用。") + "\r\n" +
         "1、打开所需植被抽稀的地形图。" + "\r" + "2、执行该功能，生成数据文件（自已命名一个DAT文件）。" + "\r" +
         "3、选择数据文件（DAT文件）后，输入比例尺和过滤距离，程序处理完成后请将数据插回到原图形。" + "\r" +
         "是否开始？";
}

std::string WriteBlockCommand(bool fileExists) {
  return std::string("-wblock ") + kTransferFile + (fileExists ? "\rY" : "") + "\r\r0,0,0\rp\r\r";
}

double SymbolScale(const host::Variant& userr1) {
  double denominator = basic::Val(host::VarToString(userr1));
  if (!(denominator > 0)) denominator = 500;
  return denominator / 500 * 0.5;
}

std::vector<std::string> BlockNames(const host::DocumentPtr& doc) {
  std::vector<std::string> names;
  if (!doc) return names;
  host::ResumeNext step;
  const int n = step.value([&] { return doc->Blocks().Count(); }).value_or(0);
  for (int i = 0; i < n; ++i) {
    auto name = step.value([&] { return doc->Blocks().Item(i)->Name(); });
    if (name && !name->empty() && name->front() != '*') names.push_back(*name);
  }
  return names;
}

namespace {

void Notice(const std::string& text) {
  platform::MsgBox(text, platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
}

void SetFiledia(const host::DocumentPtr& doc, int value) {
  host::ResumeNext step;
  step([&] { doc->SetVariable("filedia", value); });
}

// What the transfer file is on disk: whether it exists and when it was
// last written.
struct FileStamp {
  bool exists = false;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::filesystem::path& file) {
  std::error_code ec;
  FileStamp s;
  s.exists = std::filesystem::exists(file, ec);
  if (s.exists) s.written = std::filesystem::last_write_time(file, ec);
  return s;
}

// --- in the source drawing ---------------------------------------------------

bool ConfirmStart() {
  return platform::MsgBox(ThinningIntroduction(), platform::Icon::Exclamation, platform::Buttons::OkCancel, "提示") ==
         platform::Answer::Ok;
}

void MaximiseCad() {
  host::ResumeNext step;
  step([] { host::AcadApp()->SetWindowState(3); });
}

// Writes the previous selection (the symbols) to the transfer file.  True
// when the file was written now: a file left from an earlier run, or by
// the temporary-block commands, must not be taken for the symbols.
bool WriteSymbolsToTransferFile(const host::DocumentPtr& source) {
  const std::filesystem::path file = platform::NativePath(kTransferFile);
  const FileStamp before = StampOf(file);
  // The symbols stay in the source drawing: the file carries copies.
  shell::SendWriteBlock(source, WriteBlockCommand(before.exists));
  const FileStamp after = StampOf(file);
  return after.exists && !(after == before);
}

// --- in the new drawing --------------------------------------------------------

host::DocumentPtr NewDrawing() {
  host::ResumeNext step;
  return step.value([] { return host::AcadApp()->Documents().Add("ACAD.DWT"); }).value_or(nullptr);
}

bool InsertTransferFile(const host::DocumentPtr& drawing) {
  FilediaGuard guard(drawing);
  if (!std::filesystem::exists(platform::NativePath(kTransferFile))) return false;
  Send(drawing, "-insert *d:/TempDwg.dwg\r0,0\r1\r\r");
  return true;
}

// Each symbol block's references on the vegetation layer take the block's
// code as their elevation: the kind travels through the point filter as
// the height.  A block without references sends nothing, so that "p" never
// falls back to an earlier block's symbols.
void CodeSymbolsByElevation(const host::DocumentPtr& drawing, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    auto symbols = SelectAllSet("ss4", Filter({8, "zbtz", 2, shell::FilterLiteral(name)}));
    const auto row = SymbolOfBlock(name);
    if (!row || CountOf(symbols) == 0) continue;
    Send(drawing, "change\rp\r\rp\re\r" + row->code + "\r\r");
  }
}

// The symbols become CASS elevation points (code 202101, layer "GCD"), and
// the symbol references themselves go.
void MakeElevationPoints(const host::DocumentPtr& drawing) {
  EnsureLayer(drawing, "gcd");
  host::ResumeNext step;
  auto set = step.value([&] { return drawing->SelectionSets().Item("ss4"); }).value_or(nullptr);
  if (!set) set = step.value([&] { return drawing->SelectionSets().Add("ss4"); }).value_or(nullptr);
  if (set) step([&] { set->Select(host::SelectMode::All, std::nullopt, std::nullopt, Filter({8, "zbtz"})); });
  Send(drawing, "cetoce\r3\rZBTZ\r202101\r");
  Send(drawing, "change\rp\r\rp\rla\rGCD\r\r");
  Send(drawing, "LINKSJX1\r2\rp\r\r");
  if (set) step([&] { set->Erase(); });
}

// CASS writes the points to a data file and plots again those the filter
// keeps; the user names the file and enters the scale and distance.
void ThinThroughDataFile(const host::DocumentPtr& drawing) {
  host::ShowCadWindow({.makeVisible = false, .activate = true, .maximise = false});
  Send(drawing, "ZHKZD\r1\r");
  Send(drawing, "EXPLODEGCD\rall\r\r");
}

// Every point left whose height is a symbol code becomes a symbol of that
// kind on "ZBTZ"; the points' annotations go.
void RestoreSymbols(const host::DocumentPtr& drawing) {
  host::ResumeNext step;
  if (auto texts = SelectAllSet("ss1", Filter({8, "gcd", 0, "text"}))) step([&] { texts->Erase(); });
  const host::Entities points = SelectAll("ss2", Filter({8, "gcd", 0, "insert"}));
  if (auto layer = EnsureLayer(drawing, "ZBTZ")) step([&] { drawing->SetActiveLayer(layer); });
  const double scale =
      SymbolScale(step.value([&] { return drawing->GetVariable("userr1"); }).value_or(host::Variant{}));
  const std::string s = basic::CStr(scale);
  for (const host::EntityPtr& point : points) {
    const auto at = step.value([&] { return point->InsertionPoint(); });
    if (!at) continue;
    const auto row = SymbolOfCode(basic::Val(basic::CStr(at->z)));
    if (!row) continue;
    Send(drawing, "-insert " + row->block + "\r" + basic::CStr(at->x) + "," + basic::CStr(at->y) + "\r" + s + "\r" + s +
                      "\r0\r");
    step([&] { point->Delete(); });
  }
}

// The layer on which symbols of blocks the table does not know wait while
// the others are thinned: on "zbtz" they would become elevation points of
// height 0 and never turn back into symbols.
constexpr const char* kUnknownSymbolLayer = "zbtz_未抽稀";

// Moves the references of unknown blocks off "zbtz"; gives them with the
// count of each block's references, in block-table order.
std::vector<std::pair<std::string, int>> SetAsideUnknownSymbols(const host::DocumentPtr& drawing,
                                                                const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, int>> unknown;
  host::ResumeNext step;
  for (const std::string& name : names) {
    if (SymbolOfBlock(name)) continue;
    const host::Entities refs = SelectAll("ss4", Filter({8, "zbtz", 0, "insert", 2, shell::FilterLiteral(name)}));
    if (refs.empty()) continue;
    EnsureLayer(drawing, kUnknownSymbolLayer);
    for (const auto& ref : refs) step([&] { ref->SetLayer(kUnknownSymbolLayer); });
    unknown.emplace_back(name, static_cast<int>(refs.size()));
  }
  return unknown;
}

// Puts the set-aside symbols back on "ZBTZ" as they were and says which
// blocks were left unthinned.
void ReportUnknownSymbols(const host::DocumentPtr& drawing, const std::vector<std::pair<std::string, int>>& unknown) {
  if (unknown.empty()) return;
  host::ResumeNext step;
  for (const auto& ref : SelectAll("ss4", Filter({8, shell::FilterLiteral(kUnknownSymbolLayer)})))
    step([&] { ref->SetLayer("ZBTZ"); });
  std::string text = "以下图块不在植被符号表中，没有抽稀，保留原样：";
  for (const auto& [name, count] : unknown) text += "\r" + name + "（" + std::to_string(count) + "个）";
  Notice(text);
}

void AssignCodes(const host::DocumentPtr& drawing, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (const auto row = SymbolOfBlock(name))
      Send(drawing, "TKTOTK\r5\r" + name + "\r" + CodeForCodeCommand(row->code) + "\r");
}

}  // namespace

void ThinVegetation() {
  if (!ConfirmStart()) return;
  if (!host::ConnectPreamble()) return;
  auto source = ActiveDocument();
  if (!source) return;

  // Stage 1, the source drawing: the symbols into the transfer file.
  if (SelectAll("ss3", Filter({8, "zbtz", 0, "insert"})).empty()) {
    Notice("图中没有植被符号（zbtz层的图块），操作取消！");
    return;
  }
  MaximiseCad();
  if (!WriteSymbolsToTransferFile(source)) {
    Notice("植被符号没能写入d:\\TempDwg.dwg，操作取消！");
    return;
  }

  // Stage 2, a new drawing: the symbols coded and made elevation points.
  auto drawing = NewDrawing();
  // Every later step erases and rewrites: it must never run on the source.
  if (!drawing) {
    Notice("无法新建图形，操作取消！");
    return;
  }
  if (!InsertTransferFile(drawing)) return;
  host::ResumeNext step;
  step([&] { drawing->PurgeAll(); });
  const std::vector<std::string> names = BlockNames(drawing);
  step([] { host::AutoAcadApp().ZoomExtents(); });
  const auto unknown = SetAsideUnknownSymbols(drawing, names);
  CodeSymbolsByElevation(drawing, names);
  MakeElevationPoints(drawing);

  // Stage 3: thinned by CASS, then symbols again.
  ThinThroughDataFile(drawing);
  RestoreSymbols(drawing);
  AssignCodes(drawing, names);
  SetFiledia(drawing, 1);
  ReportUnknownSymbols(drawing, unknown);
}

}  // namespace dravik::terrain
