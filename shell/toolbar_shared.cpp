#include "shell/toolbar_shared.h"

#include "platform/basic_text.h"

namespace dravik::shell {

namespace {

// The toolbar as it stands right after start-up, for runs without it.
class StandIn : public ToolbarShared {
 public:
  std::string Caption() const override { return caption_; }
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  std::string Tag() const override { return tag_; }
  void SetTag(const std::string& tag) override { tag_ = tag; }
  TwipsRect Place() const override {
    return {kToolbarStartLeft, kToolbarStartTop, kToolbarWidth, kToolbarFoldedHeight};
  }

 private:
  std::string caption_ = "Dravik";
  std::string tag_;
};

ToolbarShared* g_live = nullptr;

}  // namespace

ToolbarShared& MaiFrmShared() {
  static StandIn standIn;
  return g_live ? *g_live : standIn;
}

void SetMaiFrmShared(ToolbarShared* live) { g_live = live; }

std::string FolderDisplayForm(std::string_view folder) {
  namespace basic = platform::basic;
  if (basic::Len(folder) <= 20) return std::string(folder);
  return basic::Left(folder, 13) + "..." + basic::Right(folder, 15);
}

std::string WorkFolderCaption(std::string_view folder) { return "Dravik [Kestor]->" + FolderDisplayForm(folder); }

}  // namespace dravik::shell
