#include "cad/window/interactive_cad.h"

#include "cad/window/cad_main_window.h"
#include "cad/window/screen_user.h"
#include "platform/services.h"
#include "shell/host/error.h"

namespace dravik::cad {

InteractiveCad::InteractiveCad()
    : window_(std::make_unique<CadMainWindow>()), server_(std::make_unique<CadServer>(window_->User())) {
  window_->SetOnClosed([this] { Closed(); });
}

InteractiveCad::~InteractiveCad() {
  window_->SetOnClosed({});
  window_->Bind(nullptr);
  session_.reset();
  server_->Stop();
}

std::shared_ptr<CadSession> InteractiveCad::StartSession() {
  const bool fresh = !server_->Session();
  std::shared_ptr<CadSession> s = server_->Start();
  if (fresh && setup_) setup_(*s);
  if (s != session_) {
    session_ = s;
    window_->Bind(s);
  }
  return s;
}

bool InteractiveCad::Start(const std::string& drawingPath) {
  std::shared_ptr<CadSession> s = StartSession();
  bool ok = true;
  if (!drawingPath.empty()) {
    try {
      s->Documents().Open(drawingPath);
    } catch (const host::HostError& e) {
      ok = false;
      const std::string text = "不能打开图形文件“" + drawingPath + "”。\n" + e.what();
      if (platform::HasCurrent())
        platform::MsgBox(text, platform::Icon::Critical, platform::Buttons::Ok, "错误");
      else
        window_->User().Print(text);
    }
  }
  if (s->States().empty()) s->NewDrawing();
  window_->MarkSaved(s->ActiveState());
  window_->SyncFromSession();
  return ok;
}

bool InteractiveCad::ActivateWindow(const std::string& title) {
  if (!session_ || !session_->Alive() || title.empty()) return false;
  CadMainWindow& w = *window_;
  w.SyncFromSession();
  const QString wanted = QString::fromStdString(title);
  if (!w.isVisible() || !w.windowTitle().startsWith(wanted)) return false;
  if (w.isMinimized()) w.showNormal();
  w.raise();
  w.activateWindow();
  return true;
}

host::ApplicationPtr InteractiveCad::GetRunning() {
  if (!session_ || !session_->Alive()) host::Raise(host::kNoApplication, "ActiveX 部件不能创建对象");
  return session_;
}

host::ApplicationPtr InteractiveCad::Create() {
  // A CAD started for a command opens with a new drawing, as it does when
  // started by hand.
  if (!session_ || !session_->Alive()) Start();
  return session_;
}

void InteractiveCad::Closed() {
  window_->Bind(nullptr);
  session_.reset();
  server_->Stop();
}

}  // namespace dravik::cad
