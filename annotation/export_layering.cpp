#include "annotation/export_layering.h"

#include "annotation/annotation_steps.h"
#include "platform/basic_text.h"
#include "platform/launcher.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"
#include "shell/maimod_keys.h"

namespace dravik::annotation {

namespace basic = platform::basic;

void TextTally::Add(const std::string& text) {
  std::string key = basic::Trim(text);
  if (auto it = index_.find(key); it != index_.end()) {
    ++entries_[it->second].count;
    return;
  }
  if (entries_.size() >= kCapacity) return;
  index_.emplace(std::move(key), entries_.size());
  entries_.push_back({text, 1});
}

std::vector<std::string> TextTally::ReportLines() const {
  std::vector<std::string> lines;
  lines.reserve(entries_.size());
  for (const auto& e : entries_) lines.push_back(e.text + "," + std::to_string(e.count));
  return lines;
}

bool StartsWithDigit(const std::string& text) {
  const std::string s = basic::Trim(text);
  return !s.empty() && s[0] >= '0' && s[0] <= '9';
}

// ---------------------------------------------------------------------------
// 输出图面注记
// ---------------------------------------------------------------------------

void ExportAnnotationStrings() {
  if (!ConnectedDocument()) return;
  const host::Entities texts = Items(SelectOnScreenSet(kTextSet, Filter(0, std::string("text"))));

  // --- the tally, every selected text read ---
  TextTally tally;
  host::ResumeNext step;
  shell::LoopProgress progress(texts.size());
  for (const auto& text : texts) {
    progress.Step();
    if (auto s = step.value([&] { return text->TextString(); })) tally.Add(*s);
  }

  // --- the report, then Notepad on it ---
  shell::NotepadReport(tally.ReportLines());
}

// ---------------------------------------------------------------------------
// 数字分层NumZJ
// ---------------------------------------------------------------------------

void NumericLayering() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  const host::Entities texts = Items(SelectOnScreenSet(kTextSet, Filter(0, std::string("TEXT"))));

  host::ResumeNext step;
  step([&] { doc->Layers().Add("LAY"); });
  step([&] { doc->Layers().Add(kNumberLayer); });

  shell::LoopProgress progress(texts.size());
  for (const auto& text : texts) {
    if (shell::MaiMod::EscAbort()) return;
    progress.Step();
    // A string that cannot be read leaves its text where it is.
    const auto s = step.value([&] { return text->TextString(); });
    if (s && StartsWithDigit(*s)) step([&] { text->SetLayer(kNumberLayer); });
  }
  Prompt(doc, "程序已完成！");
}

}  // namespace dravik::annotation
