// Programs the commands start beside themselves: the text viewer for the
// report file ("notepad.exe FILE"), the web browser, the spreadsheet
// program.  None is waited for.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dravik::platform {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Shows a text file (GBK or UTF-8) in the text viewer.
  virtual bool OpenTextFile(const std::filesystem::path& file) = 0;
  // Opens an address in the web browser.
  virtual bool OpenUrl(const std::string& url) = 0;
  // Opens a document (a workbook) in the desktop's program for it.
  virtual bool OpenDocument(const std::filesystem::path& file) = 0;
};

// Starts a Windows command line the way the commands write it: "notepad.exe
// FILE" (any letter case, with or without a folder before the program name)
// shows FILE, a Windows path, in the text viewer; "…IEXPLORE.EXE ADDRESS"
// opens the address in the browser.  False for any other program, or when
// it cannot be started.  Uses the current services.
bool Shell(std::string_view commandLine);

}  // namespace dravik::platform
