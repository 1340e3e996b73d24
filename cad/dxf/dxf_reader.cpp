// The entry points of reading: a text, a file (mapped, its pages given back
// as they are read), and the recovering open that reads leniently what the
// strict reader refuses.  The reading itself is DrawingLoader's
// (dxf_loader.h).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "cad/dxf/audit.h"
#include "cad/dxf/dxf_loader.h"
#include "platform/large_pages.h"
#include "platform/text_file.h"

namespace dravik::cad {

// --- entry points -------------------------------------------------------------------

namespace {
void checkKind(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n\xEF\xBB\xBF") == std::string_view::npos)
    throw DxfStructureError("文件是空的，其中没有图形");
  if (text.substr(0, 18) == "AutoCAD Binary DXF")
    throw DxfVersionError("不支持二进制 DXF 文件，请将图形另存为 ASCII DXF");
  if (text.size() >= 6 && text[0] == 'A' && text[1] == 'C' && text[2] == '1' && acVersionNumber(text.substr(0, 6)))
    throw DxfVersionError("这是 DWG 文件，只能打开 DXF 图形");
}
}  // namespace

std::unique_ptr<Drawing> readDxfString(std::string_view text, const ReadOptions& opt, LoadReport* report) {
  checkKind(text);
  DrawingLoader loader(text, opt, report);
  return loader.load();
}

namespace {
// The file mapped read-only for the time of loading.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw DxfFileError("无法打开 " + path + ": " + platform::SystemErrorText(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd_);
      throw DxfFileError("无法读取 " + path + ": 不是普通文件");
    }
    size_ = static_cast<std::size_t>(st.st_size);
    if (size_ > 0) {
      void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
      if (p == MAP_FAILED) {
        ::close(fd_);
        throw DxfFileError("无法读取 " + path + ": " + platform::SystemErrorText(errno));
      }
      data_ = static_cast<const char*>(p);
      ::madvise(p, size_, MADV_SEQUENTIAL);
      populate(0);
    }
  }
  ~MappedFile() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
    ::close(fd_);
  }
  std::string_view text() const { return {data_ ? data_ : "", size_}; }
  // Drops the pages before `offset` from this process (they are read
  // again from the file should anything look at them), and maps the
  // next window in one go rather than page by page.
  void release(std::size_t offset) {
    std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t end = offset / page * page;
    if (end > released_) {
      ::madvise(const_cast<char*>(data_) + released_, end - released_, MADV_DONTNEED);
      released_ = end;
    }
    populate(offset);
  }
  // The same for one of several readers, which has read [from, upTo) of
  // its part [from, partEnd): only whole pages inside the part are
  // dropped, and the part's next few megabytes are brought in.
  void releasePart(std::size_t from, std::size_t upTo, std::size_t partEnd) const {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t start = (from + page - 1) / page * page, end = upTo / page * page;
    if (end > start) ::madvise(const_cast<char*>(data_) + start, end - start, MADV_DONTNEED);
#ifdef MADV_POPULATE_READ
    const std::size_t ahead = upTo / page * page, aheadEnd = std::min(partEnd, upTo + (1u << 20));
    if (aheadEnd > ahead) ::madvise(const_cast<char*>(data_) + ahead, aheadEnd - ahead, MADV_POPULATE_READ);
#else
    (void)partEnd;
#endif
  }
  static constexpr std::size_t kWindow = 16u << 20;

 private:
  void populate(std::size_t from) {
#ifdef MADV_POPULATE_READ
    std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t start = std::max(from / page * page, populated_);
    std::size_t end = std::min(size_, from + kWindow);
    if (end > start) {
      ::madvise(const_cast<char*>(data_) + start, end - start, MADV_POPULATE_READ);  // failure is harmless
      populated_ = end;
    }
#else
    (void)from;
#endif
  }
  std::size_t populated_ = 0;
  int fd_ = -1;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;
};
}  // namespace

std::unique_ptr<Drawing> readDxfFile(const std::string& path, const ReadOptions& opt, LoadReport* report) {
  MappedFile file(path);
  checkKind(file.text());
  // the heap's room on large pages, as large as this drawing calls for
  platform::KeepHeapOnLargePages(platform::HeapRoomForDrawing(file.text().size()));
  DrawingLoader loader(file.text(), opt, report);
  loader.release = [&file](std::size_t offset) { file.release(offset); };
  loader.releasePart = [&file](std::size_t from, std::size_t upTo, std::size_t partEnd) {
    file.releasePart(from, upTo, partEnd);
  };
  std::unique_ptr<Drawing> d = loader.load();
  d->fileName = path;
  return d;
}

namespace {

// Whether any line of the file reads "SECTION" (blanks aside): the least a
// DXF drawing holds.
bool HasSectionLine(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char line[256];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f)) {
    std::string_view v(line);
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r' || v.back() == ' ' || v.back() == '\t'))
      v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    found = v == "SECTION";
  }
  std::fclose(f);
  return found;
}

}  // namespace

namespace {
// Each repair once, in the order first made: one of a kind in one place
// (a line of the file, or where it names no line, the object it names).
void addOnce(std::vector<AuditIssue>& list, AuditIssue issue) {
  for (const AuditIssue& i : list)
    if (i.code == issue.code && (issue.line > 0 ? i.line == issue.line : i.message == issue.message)) return;
  list.push_back(std::move(issue));
}
}  // namespace

std::unique_ptr<Drawing> recoverDxfFile(const std::string& path, LoadReport& report, bool* repaired,
                                        std::size_t mostReaders, std::shared_ptr<ReaderGate> moreReaders,
                                        bool indexHandlesNext) {
  if (repaired) *repaired = false;
  try {
    ReadOptions strict;
    strict.mostReaders = mostReaders;
    strict.moreReaders = std::move(moreReaders);
    strict.indexHandlesNext = indexHandlesNext;
    std::unique_ptr<Drawing> d = readDxfFile(path, strict, &report);
    // a sound file whose audit repaired something: the user is told too
    if (repaired) *repaired = !report.fixed.empty();
    return d;
  } catch (const DxfFileError&) {
    throw;
  } catch (const DxfVersionError&) {
    throw;
  } catch (const DxfError& strict) {
    // Recovery mends damaged drawings; a file with no section at all is
    // no drawing, and opening it as an empty one would hide that.
    if (!HasSectionLine(path)) throw;
    // The strict reader's finding comes first, said once: the lenient
    // reading's repair of the same fault in its place, in the words of
    // what was done (or its note of a fault it left, then not counted as
    // repaired); then every other repair the lenient reading made.
    LoadReport lenient;
    ReadOptions leniently;
    leniently.lenient = true;
    leniently.indexHandlesNext = indexHandlesNext;
    std::unique_ptr<Drawing> d = readDxfFile(path, leniently, &lenient);
    report = {};
    report.recovered = true;
    // The same fault is the one on the same line, however each reading
    // words it; a finding tied to no line can only be told by its words.
    auto same = [&](const AuditIssue& i) {
      return strict.line() > 0 ? i.line == strict.line() : i.message == strict.what();
    };
    auto at = std::find_if(lenient.fixed.begin(), lenient.fixed.end(), same);
    if (at != lenient.fixed.end())
      addOnce(report.fixed, *at);
    else if (std::none_of(lenient.unfixed.begin(), lenient.unfixed.end(), same))
      report.fixed.push_back({0, strict.what(), strict.line()});
    for (AuditIssue& i : lenient.fixed) addOnce(report.fixed, std::move(i));
    for (AuditIssue& i : lenient.unfixed) addOnce(report.unfixed, std::move(i));
    report.notes = std::move(lenient.notes);
    if (repaired) *repaired = true;
    return d;
  }
}

std::string recoveryMessage(const std::string& fileName, const LoadReport& report) {
  std::string text;
  for (const AuditIssue& n : report.notes) text += "打开图形文件“" + fileName + "”: " + n.message + "\n";
  // a sound file the audit repaired nothing in: the notes alone
  if (!report.recovered && report.fixed.empty()) {
    if (!text.empty()) text.pop_back();
    return text;
  }
  const std::string fixed = "修复了 " + std::to_string(report.fixed.size()) + " 处:";
  // a damaged file whose one fault was left as it is repaired nothing
  text += report.recovered
              ? "图形文件“" + fileName + "”已损坏，已按修复方式打开。" + (report.fixed.empty() ? std::string() : fixed)
              : "打开图形文件“" + fileName + "”时" + fixed;
  for (const AuditIssue& i : report.fixed) text += "\n  " + i.message;
  if (!report.unfixed.empty()) {
    text += "\n未能修复 " + std::to_string(report.unfixed.size()) + " 处:";
    for (const AuditIssue& i : report.unfixed) text += "\n  " + i.message;
  }
  return text;
}

}  // namespace dravik::cad
