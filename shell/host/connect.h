// The connection to the running CAD: the program-wide application objects
// and the connect step every drawing command carries at its head.
#pragma once

#include <functional>
#include <string>

#include "shell/host/automation.h"

namespace dravik::host {

// The platform's registry of running automation servers, as far as the
// commands need it: the CAD registers itself there while a session runs.
class ApplicationServer {
 public:
  virtual ~ApplicationServer() = default;
  // The running application; throws HostError(kNoApplication) when none.
  virtual ApplicationPtr GetRunning() = 0;
  // A new reference to the running application, starting one when none
  // runs; throws HostError when it cannot be started.
  virtual ApplicationPtr Create() = 0;
};

// Installs the server behind the programmatic identifier "Autocad.application"
// (nullptr: no CAD is installed at all).
void SetApplicationServer(ApplicationServer* server);

// Looks up the running object registered under progId (no case); throws
// kNoApplication when nothing runs under that name.
ApplicationPtr GetObject(const std::string& progId);
// Creates an object of progId, starting the server when needed.
ApplicationPtr CreateObject(const std::string& progId);

// The programmatic identifier of the CAD's application class.
inline constexpr const char* kCadProgId = "Autocad.application";

// The one program-wide handle on the running CAD: empty at start, replaced
// by every successful lookup, never cleared.
ApplicationPtr& AcadApp();

// The second application reference through which most zoom calls go:
// created on first use (starting a CAD when none runs) and then held until
// the program ends, even when the CAD it reached has closed.  Throws when
// it cannot be created.
Application& AutoAcadApp();
// Forgets AutoAcadApp and AcadApp; tests use it between cases.
void ResetApplicationReferences();

// What the connect step shows and does outside the CAD.  The program wires
// these to its platform services; tests to their scripted ones.
struct ConnectUi {
  // icon: 'C' critical, 'I' information.
  std::function<void(char icon, const std::string& title, const std::string& text)> messageBox;
  // Brings the top-level window with that title (or one starting with it) to
  // the front; false when there is none.
  std::function<bool(const std::string& title)> activateWindow;
};
void SetConnectUi(ConnectUi ui);

// The two version names shown in the box when no CAD runs.
inline constexpr const char* kSupportedVersion1 = "AutoCAD 2004";
inline constexpr const char* kSupportedVersion2 = "AutoCAD 2006";
// "AutoCAD(AutoCAD 2004、AutoCAD 2006)没有运行或版本不符合！\r\n本功能需先启动AutoCAD系统"
std::string NotRunningText();

// Which steps of the connect step a command carries.
struct ConnectForm {
  bool showBox = true;      // step 2: the box, and the end of the command
  bool makeVisible = true;  // step 3
  bool activate = true;     // step 4
  bool maximise = true;     // step 5
};

// The connect step: look the running CAD up into AcadApp; when none runs
// show the box (critical, "提示") and return false, meaning the command ends.
// Otherwise make it visible, bring it to the front by its caption and
// maximise it, each of these skipped when it fails, and return true.  A
// lookup that fails for another reason shows nothing and returns true: the
// command goes on and its drawing steps fail and are skipped.  Without the
// box (form.showBox false) a missing CAD also returns true.
bool ConnectPreamble(const ConnectForm& form = {});

// Steps 3 to 5 alone, for commands that run them later (after a dialog).
void ShowCadWindow(const ConnectForm& form = {});

// The start-up probe: step 1 only, nothing shown.  True when a CAD was found.
bool ConnectProbe();

// The dropped-file form: on no running CAD, the critical box titled "错误"
// with "AutoCAD没有运行或版本不符合！\r\n本功能需先启动AutoCAD系统"; false ends the command.
bool ConnectOrErrorBox();

// The form that starts the CAD: on any lookup failure, the information box
// (empty title) announcing the start, then a new application object; when
// that fails too, the critical box titled "Dravik" and false.
bool ConnectOrStart();

}  // namespace dravik::host
