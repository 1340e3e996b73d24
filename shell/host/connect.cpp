#include "shell/host/connect.h"

#include <algorithm>
#include <cctype>

#include "shell/host/error.h"

namespace dravik::host {
namespace {

ApplicationServer* g_server = nullptr;
ApplicationPtr g_acadApp;
ApplicationPtr g_autoAcadApp;
ConnectUi g_ui;

bool SameProgId(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

ApplicationServer& ServerFor(const std::string& progId) {
  if (!g_server || !SameProgId(progId, kCadProgId)) Raise(kNoApplication, "ActiveX 部件不能创建对象: " + progId);
  return *g_server;
}

void Box(char icon, const std::string& title, const std::string& text) {
  if (g_ui.messageBox) g_ui.messageBox(icon, title, text);
}

}  // namespace

void SetApplicationServer(ApplicationServer* server) { g_server = server; }

ApplicationPtr GetObject(const std::string& progId) {
  auto app = ServerFor(progId).GetRunning();
  if (!app) Raise(kNoApplication, "ActiveX 部件不能创建对象");
  return app;
}

ApplicationPtr CreateObject(const std::string& progId) {
  auto app = ServerFor(progId).Create();
  if (!app) Raise(kNoApplication, "ActiveX 部件不能创建对象");
  return app;
}

ApplicationPtr& AcadApp() { return g_acadApp; }

Application& AutoAcadApp() {
  if (!g_autoAcadApp) g_autoAcadApp = CreateObject(kCadProgId);
  return *g_autoAcadApp;
}

void ResetApplicationReferences() {
  g_acadApp.reset();
  g_autoAcadApp.reset();
}

void SetConnectUi(ConnectUi ui) { g_ui = std::move(ui); }

std::string NotRunningText() {
  return std::string("AutoCAD(") + kSupportedVersion1 + "、" + kSupportedVersion2 +
         ")没有运行或版本不符合！\r\n本功能需先启动AutoCAD系统";
}

void ShowCadWindow(const ConnectForm& form) {
  ResumeNext step;
  auto& app = g_acadApp;
  if (form.makeVisible)
    step([&] {
      if (!app) Raise(kObjectRequired, "AcadApp");
      app->SetVisible(true);
    });
  if (form.activate)
    step([&] {
      if (!app) Raise(kObjectRequired, "AcadApp");
      const std::string caption = app->Caption();
      if (!g_ui.activateWindow || !g_ui.activateWindow(caption)) Raise(kInvalidArgument, "找不到窗口: " + caption);
    });
  if (form.maximise)
    step([&] {
      if (!app) Raise(kObjectRequired, "AcadApp");
      app->SetWindowState(3);
    });
}

bool ConnectPreamble(const ConnectForm& form) {
  // Step 1: a failed lookup leaves AcadApp as it was.
  try {
    g_acadApp = GetObject(kCadProgId);
  } catch (const HostError& e) {
    if (e.code() == kNoApplication && form.showBox) {
      Box('C', "提示", NotRunningText());
      return false;
    }
  }
  ShowCadWindow(form);
  return true;
}

bool ConnectProbe() {
  try {
    g_acadApp = GetObject(kCadProgId);
    return true;
  } catch (const HostError&) {
    return false;
  }
}

bool ConnectOrErrorBox() {
  try {
    g_acadApp = GetObject(kCadProgId);
  } catch (const HostError& e) {
    if (e.code() == kNoApplication) {
      Box('C', "错误", "AutoCAD没有运行或版本不符合！\r\n本功能需先启动AutoCAD系统");
      return false;
    }
  }
  ShowCadWindow();
  return true;
}

bool ConnectOrStart() {
  try {
    g_acadApp = GetObject(kCadProgId);
    return true;
  } catch (const HostError&) {}
  Box('I', "", "AutoCAD尝未启动，下面将强制启动系统\r建仪:手动启动系统");
  try {
    g_acadApp = CreateObject(kCadProgId);
    return true;
  } catch (const HostError&) {
    Box('C', "Dravik",
        "不能运行Autocad，可能由于您的计算机安装了多个版本的Cad系统，请检查是否正确安装了合适的"
        "Autocad版本,或先运行一次Autocad程序");
    return false;
  }
}

}  // namespace dravik::host
