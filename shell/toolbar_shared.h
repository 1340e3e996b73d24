// What the rest of the program uses of the toolbar window MaiFrm: its
// caption (the image folder it works in), its tag text (a mailbox between
// commands) and its place on the screen, which dialogs read to place
// themselves against it.  The live toolbar answers while it exists; without
// it (the headless runner, tests of single commands) a stand-in keeps the
// values the toolbar would have at start-up.
#pragma once

#include <string>
#include <string_view>

namespace dravik::shell {

// Window geometry is counted in twips, 1/1440 inch; the screen has 15 twips
// a pixel.
inline constexpr int kTwipsPerPixel = 15;
inline int TwipsToPixels(int twips) { return (twips + (twips >= 0 ? 7 : -7)) / kTwipsPerPixel; }
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// The toolbar's outer rectangle, twips.
struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The toolbar's size and place at every start.
inline constexpr int kToolbarWidth = 11080;
inline constexpr int kToolbarFoldedHeight = 850;
inline constexpr int kToolbarUnfoldedHeight = 3440;
inline constexpr int kToolbarStartTop = 1500;
inline constexpr int kToolbarStartLeft = 600;

class ToolbarShared {
 public:
  virtual ~ToolbarShared() = default;
  // The window caption, WorkFolderCaption; commands bring the toolbar to
  // the front by it.
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The tag text: a saved view window, or a check line handed from one step
  // of a command to the next.  The toolbar itself never reads it.
  virtual std::string Tag() const = 0;
  virtual void SetTag(const std::string& tag) = 0;
  virtual TwipsRect Place() const = 0;
};

// The live toolbar, or the stand-in when there is none.
ToolbarShared& MaiFrmShared();
// The toolbar window registers itself while it lives (nullptr: gone).
void SetMaiFrmShared(ToolbarShared* live);

// The display form of a folder path: the path itself up to 20 characters,
// otherwise its first 13 characters, "..." and its last 15 (characters,
// not bytes).
std::string FolderDisplayForm(std::string_view folder);
// "Dravik [Kestor]->" followed by the folder's display form.
std::string WorkFolderCaption(std::string_view folder);

}  // namespace dravik::shell
