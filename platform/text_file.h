// Whole-file reading and writing of the text files the commands exchange
// with Windows users: report files, scratch lists, code tables.
//
// Reading: the file is taken as UTF-8 when its bytes are valid UTF-8 (with
// or without a byte-order mark), otherwise as GBK; lines end at CR LF, LF
// or CR; a last line without its line end still counts, and a final line
// end adds no empty line.
//
// Writing: GBK (GB18030 forms for characters outside it), each line ended
// by CR LF.  A file is replaced in one step (written to a temporary file in
// the same folder, then renamed over the old one), so a failure leaves the
// old file untouched and never a half-written one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::platform {

std::vector<std::string> SplitLines(std::string_view text);

// Why a file operation failed, in the users' words, for a system error
// number (errno): "文件夹不存在", "没有权限", "磁盘空间不足" …; the
// system's own text for a number without a Chinese one.
std::string SystemErrorText(int errorNumber);

// The file's bytes as they stand, or nothing when it cannot be read (error
// says why; a folder is not read as an empty file).
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file, std::string* error = nullptr);
// The lines of the file, or nothing when it cannot be read (error says why).
std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& file, std::string* error = nullptr);
// The lines of the file handed to `take` one at a time, decoded as
// ReadTextLines decodes them, without the file ever being held whole: its
// bytes are read twice, `chunk` bytes at a time, once to judge their
// encoding and once to hand the lines over.  Memory stays near the longest
// line.  `take` returns false to stop.  False (error says why) when the
// file cannot be read.
bool ForEachTextLine(const std::filesystem::path& file, const std::function<bool(const std::string& line)>& take,
                     std::string* error = nullptr, std::size_t chunk = std::size_t{1} << 16);
// The file's whole text, decoded as above.
std::optional<std::string> ReadText(const std::filesystem::path& file, std::string* error = nullptr);

// Replaces the file with the given bytes in one step.  The new file keeps
// the permissions of the one it replaces; a new file gets the usual ones.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);
// The same for a file only its owner may read (0600), whatever the file it
// replaces allowed: the settings file, which holds the mail settings.
bool WritePrivateFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                std::string* error = nullptr);
// Replaces the file with the lines, GBK, CR LF after each.
bool WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                    std::string* error = nullptr);

// Every file the program could not write (the writers here, the drawing
// writer) is told, besides to the writer's caller, to the one listener:
// the headless runner fails the step that wrote it, whatever the command
// made of the failure.  Returns the listener it replaces.
using WriteFailureListener = std::function<void(const std::filesystem::path& file, const std::string& why)>;
WriteFailureListener ListenForWriteFailures(WriteFailureListener listener);
void NoteWriteFailure(const std::filesystem::path& file, const std::string& why);

// A text file opened for output (or for appending) and written piece by
// piece, as the commands print into their report file; nothing reaches the
// disk until Close, which replaces the file in one step.
class TextFileWriter {
 public:
  enum class Mode { Output, Append };
  explicit TextFileWriter(std::filesystem::path file, Mode mode = Mode::Output);

  // Text followed by CR LF.
  void Line(std::string_view text = {});
  // Text as it stands, no line end.
  void Text(std::string_view text);
  // Writes the file; false (error says why) when it cannot be written.
  bool Close(std::string* error = nullptr);

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::string bytes_;  // GBK
};

}  // namespace dravik::platform
