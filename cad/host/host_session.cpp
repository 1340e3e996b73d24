#include "cad/host/host_session.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "cad/db/drawing_readers.h"
#include "cad/db/entities.h"
#include "cad/db/undo_log.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_internal.h"

namespace dravik::cad {

using host::Raise;

DocState& Look(const std::weak_ptr<DocState>& weak, DocState* state) {
  // Expired: the drawing's state went with its last holder, the session's
  // list of open drawings among them.
  if (weak.expired() || !state || state->closed) host::Raise(host::kObjectErased, "图形已关闭");
  if (state->session.expired() || !state->sessionObject) host::Raise(host::kNoApplication, "AutoCAD 已关闭");
  state->sessionObject->CheckAlive();
  ++state->touched;
  return *state;
}

DocStatePtr Lock(const std::weak_ptr<DocState>& weak) {
  DocStatePtr s = weak.lock();
  Look(weak, s.get());
  return s;
}

// ---------------------------------------------------------------------------
// Session
// ---------------------------------------------------------------------------

class CadSession::DocumentsImpl : public host::Documents {
 public:
  explicit DocumentsImpl(CadSession& s) : s_(s) {}
  int Count() const override {
    s_.CheckAlive();
    return static_cast<int>(s_.docs_.size());
  }
  host::DocumentPtr Item(int i) const override {
    s_.CheckAlive();
    if (i < 0 || i >= static_cast<int>(s_.docs_.size())) Raise(host::kInvalidArgument, "索引越界");
    return MakeDocument(s_.docs_[i]);
  }
  // A new drawing, from a template drawing when one is named.  A template
  // named without a folder that is not found ("ACAD.DWT") is the CAD's
  // own default template, the empty drawing.
  host::DocumentPtr Add(const std::string& templateName) override {
    s_.CheckAlive();
    if (templateName.empty()) return s_.NewDrawing();
    const std::filesystem::path native = s_.NativePath(templateName);
    const bool hasFolder = templateName.find_first_of("/\\:") != std::string::npos;
    if (!std::filesystem::exists(native)) {
      if (hasFolder) Raise(host::kFileError, "找不到样板文件: " + templateName);
      return s_.NewDrawing();
    }
    std::unique_ptr<Drawing> d;
    try {
      d = readDxfFile(native.string());
    } catch (const std::exception& e) {
      Raise(host::kFileError, std::string("样板文件无效: ") + e.what());
    }
    d->fileName.clear();
    return s_.OpenDrawing(std::move(d), "");
  }
  host::DocumentPtr Open(const std::string& fileName) override {
    s_.CheckAlive();
    // Found before the file is read: its drawing is not read again.
    if (const DocStatePtr open = s_.OpenDocumentOf(fileName)) return s_.ToFront(open);
    return s_.OpenReadDrawing(CadSession::ReadDrawingFile(s_.NativePath(fileName), fileName));
  }

 private:
  CadSession& s_;
};

CadSession::CadSession(InputSource& input)
    : input_(&input), ownCommandLine_(MakeCommandLine(*this)), documents_(std::make_unique<DocumentsImpl>(*this)) {
  commandLine_ = ownCommandLine_.get();
}

CadSession::~CadSession() = default;

std::filesystem::path CadSession::NativePath(const std::string& path) const {
  if (nativePath) return nativePath(path);
  // The program's drive map when platform services run ("d:\\TempDwg.dwg"
  // lands in the D folder); otherwise the path as it is.
  if (platform::HasCurrent()) return platform::NativePath(path);
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  return std::filesystem::path(p);
}

std::vector<std::filesystem::path> CadSession::BlockFileFolders(const DocState& doc) const {
  std::vector<std::string> folders;
  if (!doc.fullName.empty()) {
    std::string own = doc.fullName;
    std::replace(own.begin(), own.end(), '\\', '/');
    const std::size_t slash = own.find_last_of('/');
    if (slash != std::string::npos) folders.push_back(doc.fullName.substr(0, slash));
  }
  for (const std::string& f : searchFolders) folders.push_back(f);
  if (programSearchFolders)
    for (std::string& f : programSearchFolders()) folders.push_back(std::move(f));
  std::vector<std::filesystem::path> out;
  for (const std::string& f : folders) out.push_back(NativePath(f));
  return out;
}

void CadSession::CheckAlive() const {
  // Every automation call passes here: the drawing window's painters stop
  // before a call may change what they read.
  PauseDrawingReaders();
  if (!alive_) Raise(host::kNoApplication, "AutoCAD 已关闭");
}

bool CadSession::Visible() const {
  CheckAlive();
  return visible_;
}
void CadSession::SetVisible(bool v) {
  CheckAlive();
  visible_ = v;
}
std::string CadSession::Caption() const {
  CheckAlive();
  // Our own name: this CAD is not the product the commands were made for.
  std::string caption = "Dravik 制图";
  if (active_) caption += " - [" + active_->name + "]";
  return caption;
}
int CadSession::WindowState() const {
  CheckAlive();
  return windowState_;
}
void CadSession::SetWindowState(int state) {
  CheckAlive();
  if (state < 1 || state > 3) Raise(host::kInvalidArgument, "窗口状态无效");
  windowState_ = state;
}
std::shared_ptr<host::VlApplication> CadSession::GetInterfaceObject(const std::string& progId) {
  CheckAlive();
  std::weak_ptr<CadSession> self = weak_from_this();
  // The Visual LISP objects belong to the drawing's own LISP, whichever
  // command line SendCommand types into.
  auto vl = ownCommandLine_->InterfaceObject(version_, progId, [self] {
    auto s = self.lock();
    if (!s || !s->Alive()) Raise(host::kNoApplication, "AutoCAD 已关闭");
    DocStatePtr doc = s->ActiveState();
    if (!doc) Raise(host::kNoActiveDocument, "没有打开的图形");
    return doc;
  });
  if (!vl) Raise(host::kNoApplication, "ActiveX 部件不能创建对象: " + progId);
  return vl;
}

std::string CadSession::Version() const {
  CheckAlive();
  return version_;
}
host::DocumentPtr CadSession::ActiveDocument() const {
  CheckAlive();
  if (!active_) Raise(host::kNoActiveDocument, "没有打开的图形");
  return MakeDocument(active_);
}
host::Documents& CadSession::Documents() {
  CheckAlive();
  return *documents_;
}

namespace {
void Zoom(DocState& s, Point2 c, double height) {
  if (!(height > 0) || !std::isfinite(height) || !std::isfinite(c.x) || !std::isfinite(c.y))
    Raise(host::kInvalidArgument, "缩放范围无效");
  s.viewCenter = c;
  s.viewHeight = height;
}
}  // namespace

void CadSession::ZoomWindow(const host::Point3& a, const host::Point3& b) {
  CheckAlive();
  if (!active_) Raise(host::kNoActiveDocument, "没有打开的图形");
  double w = std::abs(b.x - a.x), h = std::abs(b.y - a.y);
  double aspect = screenSize.x / screenSize.y;
  double height = std::max(h, w / aspect);
  if (height == 0) height = 1e-6;
  Zoom(*active_, {(a.x + b.x) / 2, (a.y + b.y) / 2}, height);
}
void CadSession::ZoomExtents() {
  CheckAlive();
  if (!active_) Raise(host::kNoActiveDocument, "没有打开的图形");
  Box ext = active_->db().extents();
  if (ext.empty()) return;
  ZoomWindow(ToHost(ext.min), ToHost(ext.max));
}
void CadSession::ZoomAll() { ZoomExtents(); }
void CadSession::ZoomCenter(const host::Point3& c, double magnify) {
  CheckAlive();
  if (!active_) Raise(host::kNoActiveDocument, "没有打开的图形");
  Zoom(*active_, {c.x, c.y}, magnify);
}
void CadSession::ZoomScaled(double scale, int scaleType) {
  CheckAlive();
  if (!active_) Raise(host::kNoActiveDocument, "没有打开的图形");
  if (!(scale > 0)) Raise(host::kInvalidArgument, "缩放比例无效");
  // 0 absolute (to the drawing limits' height), 1 relative to the current view.
  double base = scaleType == 1 ? active_->viewHeight : active_->viewHeight;
  Zoom(*active_, active_->viewCenter, base / scale);
}

host::DocumentPtr CadSession::OpenDrawing(std::unique_ptr<Drawing> drawing, const std::string& path) {
  CheckAlive();
  auto s = std::make_shared<DocState>();
  s->drawing = std::move(drawing);
  WatchTables(*s);
  s->session = weak_from_this();
  s->sessionObject = this;
  s->fullName = path;
  s->name = path.empty() ? "Drawing" + std::to_string(++untitled_) + ".dwg" : BaseName(path);
  Box ext = s->db().extents();
  if (!ext.empty()) {
    s->viewCenter = {(ext.min.x + ext.max.x) / 2, (ext.min.y + ext.max.y) / 2};
    s->viewHeight = std::max(ext.max.y - ext.min.y, (ext.max.x - ext.min.x) * screenSize.y / screenSize.x);
    if (s->viewHeight <= 0) s->viewHeight = 1;
    // The view the drawing was saved with, where it shows some of the
    // drawing; a program's default view of nothing would show an empty
    // window.
    if (const auto saved = s->db().savedView()) {
      const double halfHeight = saved->height / 2, halfWidth = halfHeight * screenSize.x / screenSize.y;
      const bool showsSome = saved->center.x - halfWidth <= ext.max.x && saved->center.x + halfWidth >= ext.min.x &&
                             saved->center.y - halfHeight <= ext.max.y && saved->center.y + halfHeight >= ext.min.y;
      if (showsSome) {
        s->viewCenter = saved->center;
        s->viewHeight = saved->height;
      }
    }
  }
  docs_.push_back(s);
  active_ = s;
  return MakeDocument(s);
}

CadSession::ReadFile CadSession::ReadDrawingFile(const std::filesystem::path& native, const std::string& fileName,
                                                 std::size_t mostReaders, std::shared_ptr<ReaderGate> moreReaders,
                                                 bool indexHandlesNext) {
  ReadFile file;
  file.fileName = fileName;
  LoadReport report;
  bool repaired = false;
  try {
    file.drawing =
        recoverDxfFile(native.string(), report, &repaired, mostReaders, std::move(moreReaders), indexHandlesNext);
  } catch (const std::exception& e) {
    file.error = std::string("打开图形失败: ") + e.what();
    return file;
  }
  // A damaged drawing opens as the CAD's recover opens it; the user is
  // told what was repaired, and the code page a drawing that names none
  // was read in.
  if (repaired || !report.notes.empty()) file.repairs = recoveryMessage(fileName, report);
  file.readers = report.readers;
  return file;
}

host::DocumentPtr CadSession::OpenReadDrawing(ReadFile file) {
  CheckAlive();
  if (!file.drawing) Raise(host::kFileError, file.error);
  // (opened meanwhile, while a thread of its own read it)
  if (const DocStatePtr open = OpenDocumentOf(file.fileName)) return ToFront(open);
  if (!file.repairs.empty()) Input().Print(file.repairs);
  host::DocumentPtr doc = OpenDrawing(std::move(file.drawing), file.fileName);
  active_->preparedForWriting = file.preparedForWriting;
  return doc;
}

DocStatePtr CadSession::OpenDocumentOf(const std::string& fileName, const DocState* except) const {
  if (fileName.empty()) return nullptr;
  const std::filesystem::path wanted = NativePath(fileName);
  for (const DocStatePtr& doc : docs_)
    if (doc.get() != except && !doc->fullName.empty() && SameFile(NativePath(doc->fullName), wanted)) return doc;
  return nullptr;
}

host::DocumentPtr CadSession::ToFront(const DocStatePtr& doc) {
  active_ = doc;
  return MakeDocument(doc);
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  namespace fs = std::filesystem;
  std::error_code failed;
  // Where both are there, whether they are one file (an error: neither is).
  const bool same = fs::equivalent(a, b, failed);
  if (!failed) return same;
  std::error_code failedA, failedB;
  const fs::path fullA = fs::weakly_canonical(fs::absolute(a, failedA), failedA);
  const fs::path fullB = fs::weakly_canonical(fs::absolute(b, failedB), failedB);
  return !failedA && !failedB && fullA == fullB;
}

host::DocumentPtr CadSession::NewDrawing() { return OpenDrawing(std::make_unique<Drawing>(), ""); }

DocStatePtr CadSession::ActiveState() const { return active_; }

void CadSession::Activate(const DocStatePtr& doc) {
  CheckAlive();
  if (std::find(docs_.begin(), docs_.end(), doc) != docs_.end()) active_ = doc;
}

void CadSession::Close(const DocStatePtr& which) {
  // `which` may be an element of the list it is taken out of (a tab's
  // drawing): what it names is kept before the list moves under it.
  const DocStatePtr doc = which;
  auto it = std::find(docs_.begin(), docs_.end(), doc);
  if (it == docs_.end()) return;
  doc->closed = true;
  docs_.erase(it);
  if (active_ == doc) active_ = docs_.empty() ? nullptr : docs_.back();
}

void CadSession::Shutdown() {
  for (auto& d : docs_) d->closed = true;
  docs_.clear();
  active_.reset();
  alive_ = false;
}

CadServer::~CadServer() {
  if (session_) session_->Shutdown();
}

std::shared_ptr<CadSession> CadServer::Start() {
  if (!session_) session_ = std::make_shared<CadSession>(*input_);
  return session_;
}

void CadServer::Stop() {
  if (session_) session_->Shutdown();
  session_.reset();
}

host::ApplicationPtr CadServer::GetRunning() {
  if (!session_) Raise(host::kNoApplication, "ActiveX 部件不能创建对象");
  return session_;
}

host::ApplicationPtr CadServer::Create() { return Start(); }

}  // namespace dravik::cad
