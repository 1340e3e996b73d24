#include "cad/host/scripted_user.h"

#include "cad/db/kept_log.h"

namespace dravik::cad {

void ScriptedUser::Note(const std::string& line) {
  if (onLine) onLine(line);
  AppendKeepingLast(transcript_, kTranscriptLines, [&](std::string& kept) { kept.assign(line); });
}

Answer ScriptedUser::Ask(PromptKind, const std::string& prompt) {
  Note("? " + prompt);
  if (answers_.empty()) {
    Note("(没有更多回答: ESC)");
    return Answer::EscKey();
  }
  Answer a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

void ScriptedUser::Print(const std::string& text) { Note(text); }

std::string ScriptedUser::TranscriptText() const {
  std::string out;
  for (const auto& line : transcript_) out += line + "\n";
  return out;
}

std::vector<std::string> ScriptedUser::Prompts() const {
  std::vector<std::string> out;
  for (const auto& line : transcript_)
    if (line.rfind("? ", 0) == 0) out.push_back(line.substr(2));
  return out;
}

}  // namespace dravik::cad
