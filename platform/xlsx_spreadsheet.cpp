#include "platform/xlsx_spreadsheet.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace dravik::platform {

namespace fs = std::filesystem;

bool WriteXlsx(const fs::path& file, const Cells& cells, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "无法写入表格文件 " + file.string() + "：" + why;
    return false;
  };
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail("文件夹不存在");
  // libxlsxwriter writes its file at close; write beside the target and
  // rename, so that a failure leaves the old workbook whole.
  std::string tmpl = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return fail("无法建立临时文件");
  ::close(fd);

  lxw_workbook* wb = workbook_new(tmpl.c_str());
  if (!wb) {
    ::unlink(tmpl.c_str());
    return fail("无法建立工作簿");
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
  lxw_error werr = LXW_NO_ERROR;
  for (const auto& [rc, value] : cells) {
    if (rc.first < 1 || rc.second < 1 || rc.first > 1048576 || rc.second > 16384) continue;
    const auto row = static_cast<lxw_row_t>(rc.first - 1);
    const auto col = static_cast<lxw_col_t>(rc.second - 1);
    if (const auto* text = std::get_if<std::string>(&value)) {
      werr = text->empty() ? LXW_NO_ERROR : worksheet_write_string(ws, row, col, text->c_str(), nullptr);
    } else {
      werr = worksheet_write_number(ws, row, col, std::get<double>(value), nullptr);
    }
    if (werr != LXW_NO_ERROR) break;
  }
  const lxw_error cerr = workbook_close(wb);
  if (werr != LXW_NO_ERROR || cerr != LXW_NO_ERROR) {
    ::unlink(tmpl.c_str());
    return fail(lxw_strerror(werr != LXW_NO_ERROR ? werr : cerr));
  }
  if (std::rename(tmpl.c_str(), file.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    return fail("无法替换原文件");
  }
  return true;
}

namespace {

class XlsxSheet : public Worksheet {
 public:
  XlsxSheet(fs::path file, std::shared_ptr<Launcher> launcher) : file_(std::move(file)), launcher_(std::move(launcher)) {}
  int ActiveRow() const override { return 1; }
  int ActiveColumn() const override { return 1; }
  void SetCell(int row, int column, CellValue value) override { cells_[{row, column}] = std::move(value); }
  bool Finish(std::string* error) override {
    if (!WriteXlsx(file_, cells_, error)) return false;
    if (launcher_) launcher_->OpenDocument(file_);
    return true;
  }

 private:
  fs::path file_;
  std::shared_ptr<Launcher> launcher_;
  Cells cells_;
};

}  // namespace

XlsxSpreadsheet::XlsxSpreadsheet(fs::path workbook, std::shared_ptr<Launcher> launcher)
    : workbook_(std::move(workbook)), launcher_(std::move(launcher)) {}

std::unique_ptr<Worksheet> XlsxSpreadsheet::ActiveSheet(bool) {
  return std::make_unique<XlsxSheet>(workbook_, launcher_);
}

}  // namespace dravik::platform
