#include "shell/command_steps.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <exception>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/command_text.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/toolbar_shared.h"

namespace dravik::shell {

// --- the connected drawing ---

host::DocumentPtr ActiveDocument() {
  host::ResumeNext step;
  auto doc = step.value([] {
    if (!host::AcadApp()) host::Raise(host::kObjectRequired, "AcadApp");
    return host::AcadApp()->ActiveDocument();
  });
  return doc ? *doc : nullptr;
}

host::DocumentPtr ActiveDocumentOrNotice() {
  auto doc = ActiveDocument();
  if (!doc) platform::MsgBox("没有打开的图形！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
  return doc;
}

host::DocumentPtr ConnectedDocument(const host::ConnectForm& form) {
  if (!host::ConnectPreamble(form)) return nullptr;
  return ActiveDocument();
}

host::DocumentPtr ConnectedDocumentOrNotice(const host::ConnectForm& form) {
  if (!host::ConnectPreamble(form)) return nullptr;
  // A form without the connect box goes on when no CAD runs, every step
  // failing quietly: there is no drawing to speak of then either.
  const host::ApplicationPtr& app = host::AcadApp();
  if (!app || !app->Alive()) return nullptr;
  return ActiveDocumentOrNotice();
}

// --- selection sets and filters ---

host::SelectionSetPtr RecreateSelectionSet(const std::string& name) { return MaiMod::NewSelectionSet(name); }

int CountOf(const host::SelectionSetPtr& set) {
  if (!set) return 0;
  host::ResumeNext step;
  return step.value([&] { return set->Count(); }).value_or(0);
}

host::Entities Items(const host::SelectionSetPtr& set) {
  host::Entities out;
  const int n = CountOf(set);
  host::ResumeNext step;
  out.reserve(n);
  for (int i = 0; i < n; ++i)
    if (auto e = step.value([&] { return set->Item(i); }); e && *e) out.push_back(*e);
  return out;
}

host::SelectionSetPtr SelectOnScreenSet(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = RecreateSelectionSet(setName);
  if (!set) return nullptr;
  host::ResumeNext step;
  step([&] { set->SelectOnScreen(filter); });
  return set;
}

host::Entities SelectOnScreen(const host::SelectionSetPtr& set, const host::SelectionFilter& filter) {
  if (!set) return {};
  host::ResumeNext step;
  if (!step([&] { set->SelectOnScreen(filter); })) return {};
  return Items(set);
}

host::Entities SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter) {
  return SelectOnScreen(RecreateSelectionSet(setName), filter);
}

namespace {

// Fills the set with the whole drawing's entities passing the filter;
// false when the selection failed.
bool SelectAllInto(const host::SelectionSetPtr& set, const host::SelectionFilter& filter) {
  host::ResumeNext step;
  return step([&] { set->Select(host::SelectMode::All, std::nullopt, std::nullopt, filter); });
}

}  // namespace

host::SelectionSetPtr SelectAllSet(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = RecreateSelectionSet(setName);
  if (set) SelectAllInto(set, filter);
  return set;
}

host::Entities SelectAll(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = RecreateSelectionSet(setName);
  if (!set || !SelectAllInto(set, filter)) return {};
  return Items(set);
}

host::SelectionFilter Filter(std::int16_t code, host::Variant value) {
  host::SelectionFilter f;
  f.codes.push_back(code);
  f.values.push_back(std::move(value));
  return f;
}

host::SelectionFilter Filter(std::int16_t code1, host::Variant value1, std::int16_t code2, host::Variant value2) {
  host::SelectionFilter f = Filter(code1, std::move(value1));
  f.codes.push_back(code2);
  f.values.push_back(std::move(value2));
  return f;
}

host::SelectionFilter Filter(std::initializer_list<host::Variant> pairs) {
  return MaiMod::BuildFilter(std::vector<host::Variant>(pairs));
}

host::LayerPtr EnsureLayer(const host::DocumentPtr& doc, const std::string& name) {
  if (!doc) return nullptr;
  host::ResumeNext step;
  return step.value([&] { return doc->Layers().Add(name); }).value_or(nullptr);
}

std::string KindOf(const host::EntityPtr& entity) {
  if (!entity) return {};
  host::ResumeNext step;
  return step.value([&] { return entity->ObjectName(); }).value_or("");
}

host::SelectionSetPtr SelectLayer(const std::string& setName, const std::string& layer) {
  return SelectAllSet(setName, Filter(8, FilterLiteral(layer)));
}

// --- the command line ---

void Prompt(host::Document& doc, std::string_view text) {
  host::ResumeNext step;
  step([&] { doc.Utility().Prompt(std::string(text)); });
}

void Prompt(const host::DocumentPtr& doc, std::string_view text) {
  if (doc) Prompt(*doc, text);
}

std::optional<std::string> Ask(host::Document& doc, const std::string& question) {
  host::ResumeNext step;
  return step.value([&] { return doc.Utility().GetString(false, question); });
}

std::optional<std::string> Ask(const host::DocumentPtr& doc, const std::string& question) {
  if (!doc) return std::nullopt;
  return Ask(*doc, question);
}

bool Send(const host::DocumentPtr& doc, std::string_view text) {
  if (!doc) return false;
  host::ResumeNext step;
  return step([&] { doc->SendCommand(std::string(text)); });
}

host::EntityPtr PickEntity(const host::DocumentPtr& doc, const std::string& prompt) {
  if (!doc) return nullptr;
  host::ResumeNext step;
  host::Point3 at;
  return step.value([&] { return doc->Utility().GetEntity(at, prompt); }).value_or(nullptr);
}

std::optional<std::string> PickedLayer(const host::DocumentPtr& doc, const std::string& prompt) {
  auto picked = PickEntity(doc, prompt);
  if (!picked) return std::nullopt;
  host::ResumeNext step;
  return step.value([&] { return picked->Layer(); });
}

std::optional<host::Point3> PickPoint(const host::DocumentPtr& doc, const std::string& prompt) {
  if (!doc) return std::nullopt;
  host::ResumeNext step;
  return step.value([&] { return doc->Utility().GetPoint(std::nullopt, prompt); });
}

bool Cancelled(std::int32_t err) { return err == host::kUserCancelled; }

FilediaGuard::FilediaGuard(host::DocumentPtr doc) : doc_(std::move(doc)) {
  host::ResumeNext step;
  if (doc_) step([&] { doc_->SetVariable("filedia", std::int32_t{0}); });
}

FilediaGuard::~FilediaGuard() {
  host::ResumeNext step;
  if (doc_) step([&] { doc_->SetVariable("filedia", std::int32_t{1}); });
}

VariableGuard::VariableGuard(host::DocumentPtr doc) : doc_(std::move(doc)) {}

VariableGuard::~VariableGuard() {
  if (!doc_) return;
  // Given back in the reverse order of setting, as they were taken.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    host::ResumeNext step;
    step([&] { doc_->SetVariable(it->first, it->second); });
  }
}

void VariableGuard::Set(const std::string& name, const host::Variant& value) {
  if (!doc_) return;
  host::ResumeNext step;
  // The CAD knows its variables without regard to case: "osmode" and
  // "OSMODE" are one variable, taken once.
  const bool known = std::any_of(saved_.begin(), saved_.end(),
                                 [&](const auto& entry) { return platform::basic::EqualsNoCase(entry.first, name); });
  if (!known) {
    if (auto before = step.value([&] { return doc_->GetVariable(name); })) saved_.emplace_back(name, *before);
  }
  step([&] { doc_->SetVariable(name, value); });
}

bool SendWriteBlock(const host::DocumentPtr& doc, std::string_view command) {
  if (!doc) return false;
  host::ResumeNext step;
  auto count = [&] { return step.value([&] { return doc->ModelSpace()->Count(); }); };
  const auto before = count();
  {
    FilediaGuard guard(doc);
    Send(doc, command);
  }
  if (!before) return false;
  auto after = count();
  if (after && *after < *before) {
    Send(doc, "_U\r");
    after = count();
  }
  return after && *after >= *before;
}

bool OnLockedLayer(host::Document& doc, const host::Entity& entity) {
  host::ResumeNext step;
  const auto locked = step.value([&] { return doc.Layers().Item(entity.Layer())->Lock(); });
  return locked.value_or(true);
}

void BringToolbarForward() {
  if (!QApplication::instance()) return;
  const QString caption = QString::fromStdString(MaiFrmShared().Caption());
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->windowTitle() != caption) continue;
    w->raise();
    w->activateWindow();
    return;
  }
}

// --- finding a position ---

std::optional<Box> BoundingBox(const host::Entity& entity) {
  Box box;
  host::ResumeNext step;
  if (!step([&] { entity.GetBoundingBox(box.min, box.max); })) return std::nullopt;
  return box;
}

std::optional<Box> BoundingBox(const host::EntityPtr& entity) {
  if (!entity) return std::nullopt;
  return BoundingBox(*entity);
}

void ZoomWindow(const host::Point3& lower, const host::Point3& upper, double margin) {
  host::ResumeNext step;
  step([&] {
    host::AutoAcadApp().ZoomWindow({lower.x - margin, lower.y - margin, lower.z},
                                   {upper.x + margin, upper.y + margin, upper.z});
  });
}

void ZoomAbout(const host::Point3& centre, double half) {
  const host::Point3 at{centre.x, centre.y, 0};
  ZoomWindow(at, at, half);
}

std::optional<Box> ZoomToEntity(const host::Entity& entity, double margin) {
  auto box = BoundingBox(entity);
  if (box) ZoomWindow(box->min, box->max, margin);
  return box;
}

std::optional<Box> ZoomToEntity(const host::EntityPtr& entity, double margin) {
  if (!entity) return std::nullopt;
  return ZoomToEntity(*entity, margin);
}

host::EntityPtr AddFlagLine(host::Document& doc, double x, double y, FlagForm form, const std::string& layer) {
  host::ResumeNext step;
  auto line = step.value([&] {
    switch (form) {
      case FlagForm::Downward:
        return doc.ModelSpace()->AddPolyline({x, y, 0, x, 0, 0});
      case FlagForm::DownwardLightweight:
        return doc.ModelSpace()->AddLightWeightPolyline({x, y, x, 0});
      case FlagForm::Upward:
        break;
    }
    return doc.ModelSpace()->AddPolyline({x, 0, 0, x, y, 0});
  });
  if (!line || !*line) return nullptr;
  if (!layer.empty()) step([&] { (*line)->SetLayer(layer); });
  step([&] { (*line)->Update(); });
  return *line;
}

host::EntityPtr AddFlagLine(const host::DocumentPtr& doc, double x, double y, FlagForm form, const std::string& layer) {
  if (!doc) return nullptr;
  return AddFlagLine(*doc, x, y, form, layer);
}

std::vector<double> ProbePolygon(host::Utility& util, const host::Point3& centre, double radius) {
  std::vector<double> probe;
  probe.reserve(36);
  host::ResumeNext step;
  for (int a = 0; a <= 330; a += 30) {
    auto p = step.value([&] { return util.PolarPoint(centre, a * kProbeDegree, radius); });
    if (!p) return {};
    probe.insert(probe.end(), {p->x, p->y, 0.0});
  }
  return probe;
}

// --- the report file ---

bool WriteReportQuietly(const std::vector<std::string>& lines, std::string* error) {
  std::string why;
  bool written = false;
  try {
    written = platform::WriteTextLines(platform::NativePathForWriting(kReportFile), lines, &why);
  } catch (const std::exception& e) {
    why = e.what();
  }
  if (!written && error) *error = why;
  return written;
}

bool WriteReport(const std::vector<std::string>& lines) {
  std::string error;
  const bool written = WriteReportQuietly(lines, &error);
  if (!written)
    platform::MsgBox(std::string("无法写入报告文件:") + kReportFile + "\r\n" + error, platform::Icon::Critical,
                     platform::Buttons::Ok, "错误");
  return written;
}

void ShowReport(const std::string& program) { platform::Shell(program + " " + kReportFile); }

bool NotepadReport(const std::vector<std::string>& lines) {
  if (!WriteReport(lines)) return false;
  ShowReport();
  return true;
}

// --- extended data and the feature-code record ---

host::XDataArrays AllXData(const host::Entity& entity) {
  host::ResumeNext step;
  return step.value([&] { return entity.GetXData(""); }).value_or(host::XDataArrays{});
}

host::XDataArrays AllXData(const host::EntityPtr& entity) {
  if (!entity) return {};
  return AllXData(*entity);
}

host::XDataArrays CodeRecord(const std::string& app, const std::string& code) {
  host::XDataArrays record;
  record.push(1001, app);
  record.push(1000, code);
  return record;
}

namespace {

// The feature-code application's names in the order a reader prefers them
// ("south" is "SOUTH" to the CAD, which compares names without case).
constexpr const char* kFeatureAppNames[] = {"SOUTH", "Radoz"};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The entity's record of one application name, as the host gives it (its
// 1001 item first); empty when it has none, when it cannot be read, or when
// what the host gives does not start with the application's name.
host::XDataArrays RecordOf(const host::Entity& entity, const char* app) {
  host::ResumeNext step;
  auto record = step.value([&] { return entity.GetXData(app); });
  if (!record || record->empty() || record->types[0] != 1001) return {};
  return std::move(*record);
}

}  // namespace

bool IsFeatureApp(std::string_view app) { return EqualsNoCase(app, "SOUTH") || EqualsNoCase(app, "Radoz"); }

host::XDataArrays ReadFeatureRecord(const host::Entity& entity) {
  for (const char* app : kFeatureAppNames)
    if (auto record = RecordOf(entity, app); !record.empty()) return record;
  return {};
}

host::XDataArrays ReadFeatureRecord(const host::EntityPtr& entity) {
  if (!entity) return {};
  return ReadFeatureRecord(*entity);
}

bool WriteFeatureRecord(host::Entity& entity, host::XDataArrays record) {
  if (record.empty() || record.types.size() != record.values.size()) return false;
  const host::XDataArrays existing = ReadFeatureRecord(entity);
  host::Variant name = existing.empty() ? host::Variant(std::string(kFeatureApp)) : existing.values[0];
  record.types[0] = 1001;
  record.values[0] = std::move(name);
  host::ResumeNext step;
  return step([&] { entity.SetXData(record); });
}

bool WriteFeatureRecord(const host::EntityPtr& entity, host::XDataArrays record) {
  if (!entity) return false;
  return WriteFeatureRecord(*entity, std::move(record));
}

bool SetFeatureCode(host::Entity& entity, const std::string& code) {
  return WriteFeatureRecord(entity, CodeRecord(kFeatureApp, code));
}

bool SetFeatureCode(const host::EntityPtr& entity, const std::string& code) {
  if (!entity) return false;
  return SetFeatureCode(*entity, code);
}

std::optional<std::string> FeatureCode(const host::Entity& entity) {
  host::XDataArrays data = ReadFeatureRecord(entity);
  if (data.empty()) data = AllXData(entity);
  if (data.size() < 2) return std::nullopt;
  return host::VarToString(data.values[1]);
}

std::optional<std::string> FeatureCode(const host::EntityPtr& entity) {
  if (!entity) return std::nullopt;
  return FeatureCode(*entity);
}

// ---------------------------------------------------------------------------
// The progress of a long walk

namespace {
ProgressDisplay* g_progress = nullptr;
}  // namespace

void SetProgressDisplay(ProgressDisplay* display) { g_progress = display; }

ProgressDisplay* CurrentProgressDisplay() { return g_progress; }

LoopProgress::LoopProgress(std::size_t total)
    : display_(g_progress), total_(static_cast<int>(std::min<std::size_t>(total, INT_MAX))) {
  if (display_ && total_ > 0) {
    display_->ShowProgress(0, total_);
    shownPercent_ = 0;
  }
}

LoopProgress::~LoopProgress() {
  // The display may have closed during the walk (a command that waits for
  // the user lets the dialog be closed).
  if (display_ && display_ == g_progress && total_ > 0) display_->ClearProgress();
}

void LoopProgress::Step() {
  ++done_;
  if (!display_ || display_ != g_progress || total_ <= 0) return;
  const int percent = static_cast<int>(100LL * done_ / total_);
  if (percent == shownPercent_ && done_ != total_) return;
  shownPercent_ = percent;
  display_->ShowProgress(std::min(done_, total_), total_);
}

}  // namespace dravik::shell
