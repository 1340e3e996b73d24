#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/run_stop.h"
#include "platform/text_encoding.h"

namespace dravik::platform {

namespace fs = std::filesystem;

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string SystemErrorText(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "文件夹或文件不存在";
    case ENOTDIR:
      return "路径中有一项不是文件夹";
    case EISDIR:
      return "这是一个文件夹，不是文件";
    case EACCES:
    case EPERM:
      return "没有权限";
    case EROFS:
      return "磁盘是只读的";
    case ENOSPC:
      return "磁盘空间不足";
    case EDQUOT:
      return "超出磁盘配额";
    case ENAMETOOLONG:
      return "文件名太长";
    case EIO:
      return "读写磁盘时出错";
    default:
      return std::strerror(errorNumber);
  }
}

namespace {

// Opens the file to read it; false (error says why) when it cannot be.  A
// folder opens like a file here and would read as nothing; Windows refuses
// it, and so does this.
bool OpenToRead(const fs::path& file, std::ifstream& in, std::string* error) {
  std::error_code ec;
  int why = 0;
  if (fs::is_directory(file, ec)) {
    why = EISDIR;
  } else {
    in.open(file, std::ios::binary);
    if (!in) why = errno;
  }
  if (why != 0 && error) *error = "无法打开文件 " + file.string() + "：" + SystemErrorText(why);
  return why == 0;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const fs::path& file, std::string* error) {
  std::ifstream in;
  if (!OpenToRead(file, in, error)) return std::nullopt;
  // Read piece by piece rather than through the stream's buffer whole: a
  // read that fails then marks the stream, where copying the buffer would
  // end as at the file's end and take a file it could not read for empty.
  std::string bytes;
  char piece[1 << 16];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) bytes.append(piece, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    if (error) *error = "读取文件 " + file.string() + " 时出错";
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> ReadText(const fs::path& file, std::string* error) {
  auto bytes = ReadFileBytes(file, error);
  if (!bytes) return std::nullopt;
  return DecodeTextBytes(*bytes);
}

namespace {

// Hands each line of the stream's bytes to `piece` as the runs the reads
// bring (a long line in several), then `end` at its end (without the end's
// bytes); lines end as SplitLines ends them.  False when the stream failed
// or `end` asked to stop.
bool ForEachRawLine(std::istream& in, std::size_t chunk, const std::function<void(std::string_view)>& piece,
                    const std::function<bool()>& end, bool& failed) {
  std::vector<char> buffer(std::max<std::size_t>(chunk, 1));
  bool open = false;     // a line has begun and not ended
  bool afterCr = false;  // an LF right after a CR ends no further line
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c == '\n' && afterCr) {
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c != '\r' && c != '\n') {
        // The run up to the next line end, in one piece.
        std::size_t stop = i + 1;
        while (stop < got && buffer[stop] != '\r' && buffer[stop] != '\n') ++stop;
        piece(std::string_view(buffer.data() + i, stop - i));
        open = true;
        i = stop - 1;
        continue;
      }
      open = false;
      if (!end()) return false;
    }
  }
  failed = in.bad();
  if (failed) return false;
  return !open || end();
}

// Shows the decoder the bytes of a text piece by piece, each cut after a
// whole UTF-8 character (the bytes of one cut short wait for the next
// piece), so that a long line is judged without being held.  Where the
// text is UTF-8 of one- and two-byte characters, those cuts fall between
// GBK characters too.
class Judge {
 public:
  explicit Judge(TextDecoder& decoder) : decoder_(decoder) {}
  void Add(std::string_view piece) {
    std::string joined;
    if (!carry_.empty()) {
      joined = std::exchange(carry_, {});
      joined.append(piece);
      piece = joined;
    }
    const std::size_t cut = WholeCharactersEnd(piece);
    if (cut > 0) decoder_.See(piece.substr(0, cut));
    carry_.assign(piece.substr(cut));
  }
  // Seen even when empty: a mark of UTF-8 counts only at the text's start.
  void EndLine() { decoder_.See(std::exchange(carry_, {})); }

 private:
  // Where the last UTF-8 character the bytes hold whole ends.
  static std::size_t WholeCharactersEnd(std::string_view bytes) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
      const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
      if (b < 0x80) return bytes.size();
      if (b >= 0xC0) {
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        return length > back ? bytes.size() - back : bytes.size();
      }
    }
    return bytes.size();
  }
  TextDecoder& decoder_;
  std::string carry_;
};

}  // namespace

bool ForEachTextLine(const fs::path& file, const std::function<bool(const std::string& line)>& take, std::string* error,
                     std::size_t chunk) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  TextDecoder decoder;
  std::size_t longest = 0;
  bool failed = false;
  // The bytes are judged as they are read; then GBK (junk too: three bytes
  // of text for each byte) is decoded as it is read, so that the bytes of a
  // long line and its text are never held at once, while other text is
  // handed on as read.
  std::string line;
  std::size_t length = 0;
  Judge judge(decoder);
  GbkDecoder gbk;
  for (const bool judging : {true, false}) {
    std::ifstream in;
    if (!OpenToRead(file, in, error)) return false;
    const bool inPieces = !judging && decoder.DecodesInPieces();
    // Room for the longest line's text, taken once: memory is given only as
    // it is written, and the text never moves while it grows.
    if (inPieces) line.reserve(3 * longest);
    const bool whole = ForEachRawLine(
        in, chunk,
        [&](std::string_view piece) {
          if (judging) {
            judge.Add(piece);
            length += piece.size();
          } else if (inPieces) {
            gbk.Add(piece, line);
          } else {
            line.append(piece);
          }
        },
        [&] {
          bool more = true;
          if (judging) {
            judge.EndLine();
            longest = std::max(longest, std::exchange(length, 0));
          } else if (inPieces) {
            gbk.Finish(line);
            more = take(line);
          } else {
            more = take(decoder.Decode(line));
          }
          line.clear();
          return more;
        },
        failed);
    if (failed) return fail("读取文件 " + file.string() + " 时出错");
    if (!whole) return true;  // `take` stopped
    line.clear();
  }
  return true;
}

std::optional<std::vector<std::string>> ReadTextLines(const fs::path& file, std::string* error) {
  auto text = ReadText(file, error);
  if (!text) return std::nullopt;
  return SplitLines(*text);
}

namespace {

std::mutex& ListenerMutex() {
  static std::mutex m;
  return m;
}
WriteFailureListener& Listener() {
  static WriteFailureListener listener;
  return listener;
}

}  // namespace

WriteFailureListener ListenForWriteFailures(WriteFailureListener listener) {
  std::lock_guard lock(ListenerMutex());
  return std::exchange(Listener(), std::move(listener));
}

void NoteWriteFailure(const fs::path& file, const std::string& why) {
  WriteFailureListener listener;
  {
    std::lock_guard lock(ListenerMutex());
    listener = Listener();
  }
  if (listener) listener(file, why);
}

namespace {

bool WriteAtomically(const fs::path& file, std::string_view bytes, std::string* error, std::optional<mode_t> forced) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  auto fail = [&](const std::string& what) {
    if (error) *error = "无法写入文件 " + file.string() + "：" + what;
    NoteWriteFailure(file, "无法写入文件 " + file.string() + "：" + what);
    return false;
  };
  // The temporary file is named before it is made, so that a run stopped
  // meanwhile removes it (TemporaryPath): ".NAME.tmpPID-N", N counting on
  // past names another writer holds.  Those of runs killed before they
  // could remove theirs go now.
  RemoveLeftoversOfDeadRuns(dir, "." + file.filename().string() + ".tmp");
  static std::atomic<unsigned> counter{0};
  std::string tmpl;
  std::optional<TemporaryPath> temporary;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    tmpl =
        (dir / ("." + file.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
            .string();
    temporary.emplace(tmpl);
    fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(SystemErrorText(errno));
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = SystemErrorText(errno);
      ::close(fd);
      ::unlink(tmpl.c_str());
      return fail(why);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Keep the permissions of the file being replaced; a new file gets the
  // usual ones rather than mkstemp's private 0600.
  struct stat st {};
  const mode_t mode = forced                           ? *forced
                      : ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777)
                                                       : [] {
                                                           const mode_t mask = ::umask(0);
                                                           ::umask(mask);
                                                           return static_cast<mode_t>(0666 & ~mask);
                                                         }();
  ::fchmod(fd, mode);
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const std::string why = SystemErrorText(errno);
    ::unlink(tmpl.c_str());
    return fail(why);
  }
  if (::rename(tmpl.c_str(), file.c_str()) != 0) {
    const std::string why = SystemErrorText(errno);
    ::unlink(tmpl.c_str());
    return fail(why);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const fs::path& file, std::string_view bytes, std::string* error) {
  return WriteAtomically(file, bytes, error, std::nullopt);
}

bool WritePrivateFileAtomically(const fs::path& file, std::string_view bytes, std::string* error) {
  return WriteAtomically(file, bytes, error, static_cast<mode_t>(0600));
}

bool WriteTextLines(const fs::path& file, const std::vector<std::string>& lines, std::string* error) {
  TextFileWriter w(file);
  for (const auto& line : lines) w.Line(line);
  return w.Close(error);
}

TextFileWriter::TextFileWriter(fs::path file, Mode mode) : file_(std::move(file)) {
  if (mode == Mode::Append) {
    std::string ignored;
    if (auto old = ReadFileBytes(file_, &ignored)) bytes_ = std::move(*old);
  }
}

void TextFileWriter::Line(std::string_view text) {
  bytes_ += EncodeGbk(text);
  bytes_ += "\r\n";
}

void TextFileWriter::Text(std::string_view text) { bytes_ += EncodeGbk(text); }

bool TextFileWriter::Close(std::string* error) { return WriteFileAtomically(file_, bytes_, error); }

}  // namespace dravik::platform
