// Helpers of the platform tests: temporary folders and running the oracle
// programs (the system's Python with its mail server and workbook reader).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dravik::platform::testing {

// A fresh folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs a program to its end; returns its exit status and its standard output.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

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

std::string ReadFileBytes(const std::filesystem::path& file);

}  // namespace dravik::platform::testing
