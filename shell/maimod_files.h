// The shared module's file and folder dialogs.
//
// The dialogs have no size limit on what they hand back: a long multiple
// selection or a long path comes back whole (the classic dialogs cut it at
// a 255-character buffer and gave nothing).
#pragma once

#include <string>
#include <vector>

namespace dravik::shell::MaiMod {

// The full paths of the last multiple selection, from entry 0; written only
// by SplitMultiSelect.
extern std::vector<std::string> SelectedFiles;

// The open dialog with the one file type "All Surported Files" of the given
// pattern ("*.DWG"), existing files only, several files allowed when
// multiSelect is 1.  Returns the dialog's raw result: for one file its full
// path and a NUL; for several the folder, a NUL, each name followed by a
// NUL, and one more NUL; "" when the user cancels.  owner and bufferLength
// are kept for the callers' sake and no longer limit anything.
std::string ShowOpenDialog(long owner, const std::string& title, const std::string& pattern, int multiSelect,
                           int bufferLength = 255);

// Splits a raw open-dialog result into SelectedFiles and returns the index
// of its last entry (0 for one file).  The folder and a name are joined
// with "\" ("/" for a folder of this machine) unless the folder already
// ends with one (a drive root).  "" raises HostError(kSubscriptOutOfRange):
// callers test for a cancel first.
int SplitMultiSelect(const std::string& buffer);

// The folder browser, with the title as its prompt ("选择驱动器和目录" when the
// title is empty), file-system folders only.  The chosen folder's path
// without a trailing separator (a root keeps its own), or "" on cancel.
std::string BrowseForFolder(const std::string& title = {}, long owner = 0);

// The text-file dialog titled "保存文件的路径及文件名...", starting in the
// program's folder, with the types "文本文件 (*.TXT)" and "所有文件 (*.*)",
// accepting only an existing file: it chooses input files as well as files
// to overwrite.  The chosen path, or "" when cancelled.  Any failure shows
// the critical box "未知原因导致操作失败!" (title "Dravik") and gives "".
std::string ShowSaveTxtDialog();

}  // namespace dravik::shell::MaiMod
