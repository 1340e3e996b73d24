// 逐个处理 and 居民地数据检查: house outlines of the settlement layer walked
// one at a time.  Each outline in turn is highlighted (red, width 0.05,
// linetype "X5") and zoomed to, and one short answer on the command line
// decides what becomes of it: closed, deleted, marked with a flag line,
// moved to "lap", given a house feature code (and, in the house-by-house
// processing, moved to the finished-house or wall layer), or left in view
// while the user types commands by hand.
//
// The review (居民地数据检查) is the narrower twin: only outlines carrying
// one of the eight house codes take part, all of them turn white, and only
// the open ones are walked, with a shorter list of answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/host/automation.h"

namespace dravik::settlement {

// "逐个处理" (MAPcheck_Autocad_jmd_zgcl).
void HouseByHouse();
// "居民地数据检查" (MAPcheck_Command2).
void SettlementDataReview();

namespace walk {

// The outline questions of the two walks.
inline constexpr const char* kHouseQuestion =
    "删除D/退出O/闭合C/标记N/分层F/简房J/棚房P/砼T/混H/砖Z/围墙W/阳台Y/建B/破K/手工M/<N>:";
inline constexpr const char* kReviewQuestion = "删除D/退出O/闭合C/标记N/分层F/简房线P/阳台Y/手工M/<N>:";
inline constexpr const char* kMarkingQuestion = "是否作标志Y/<N>";
inline constexpr const char* kDeletionQuestion = "不删除(x)/确认<下一目标>";
inline constexpr const char* kManualQuestion = "请输入CAD命令[退出手工/X]:";

// The eight house codes whose outlines the review takes.
bool IsReviewedHouseCode(std::string_view code);

// "正在处理第" n "个", without a line break: the question follows on the line.
std::string ProgressText(int n);
// A carriage return, "已完成,共处理", n, "个".
std::string EndText(int n);

// Whether an answer, exactly as typed, stops the walk: "O", "o", "x", "X".
bool IsStop(std::string_view answer);

// The marking switch from the first question: on only for "y" or "Y"; Enter,
// any other answer and a cancelled question leave it off.
bool AskMarking(host::Document& doc);

// What the walk does after an outline's answer.
enum class Next { Go, Stop };

// The outline's look before its turn, as far as each walk saves it.
struct Saved {
  std::optional<int> color;
  std::optional<double> width;
  std::optional<std::string> linetype;
};

// The deletion question, asked after the outline has been hidden: Enter
// deletes it; any other answer, and a cancelled question, shows it again.
// Its linetype becomes "CONTINUOUS" in every case.
void AskDeletion(host::Document& doc, const host::EntityPtr& outline);

// Manual mode: each typed answer goes to the command line followed by a
// carriage return (Enter alone repeats the last command) until "x" or "X";
// a cancelled question leaves manual mode too.
void ManualMode(host::Document& doc);

// The house-by-house answer table (answer already upper-cased).
void ApplyHouseAnswer(host::Document& doc, const host::EntityPtr& outline, const std::string& answer,
                      const Saved& saved, const std::optional<host::Point3>& firstVertex, bool marking);

// The review's answer table (answer already upper-cased).
void ApplyReviewAnswer(host::Document& doc, const host::EntityPtr& outline, const std::string& answer,
                       const Saved& saved, const std::optional<host::Point3>& firstVertex);

}  // namespace walk
}  // namespace dravik::settlement
