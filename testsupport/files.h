// Files, folders and programs for tests: temporary folders, whole files as
// bytes, report lines as the commands write them, and the oracle programs
// (independent readers run beside the test).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace dravik::testsupport {

// A fresh folder below the system's temporary folder, removed with
// everything in it at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "dravik-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The bytes of a file ("" when it is missing).
std::string ReadBytes(const std::filesystem::path& file);
// Writes the bytes to a file, making its folders.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// Text lines as the commands write report files: GBK, each ended by CR LF.
std::string GbkLines(const std::vector<std::string>& lines);

// Runs a program (found on PATH) to its end; returns its exit status (-1
// when it did not end normally) and its standard output in *out.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

// Runs a command line through the shell; returns its standard output and
// its exit status in *status (-1 when it did not end normally).
std::string RunShell(const std::string& commandLine, int* status = nullptr);

// Runs a Python script with the system's Python (the one that has ezdxf,
// openpyxl and GDAL): its standard output (errors too when
// withErrors), its exit status in *status.
std::string RunOracle(const std::filesystem::path& script, const std::vector<std::string>& args, int* status = nullptr,
                      bool withErrors = false);

// openpyxl's reading of a workbook: the oracle for what a spreadsheet
// program finds in it.  Every sheet in order, its name in brackets
// ("[面积统计]"), then one line per cell that holds a value: coordinate,
// openpyxl's type and the value ("B1 float 0.2234").  A workbook openpyxl
// cannot read fails the test, with openpyxl's message.
std::string ReadWorkbook(const std::filesystem::path& file);

// A descriptor of the process pid that polls readable once it has ended
// (-1 when it cannot be had); the caller closes it.
int ProcessDescriptor(int pid);

// Waits until the child process pid ends, at most `limit`; true when it
// ended (its wait status in *status).  The wait returns the moment the
// child ends: it never sleeps a fixed time.
bool WaitForExit(int pid, std::chrono::milliseconds limit, int* status = nullptr);

// A program running beside the test, talking over its standard input and
// output; closing its input asks it to end.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // One line of its output, without the line end ("" at its end).
  std::string ReadLine();

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
};

}  // namespace dravik::testsupport
