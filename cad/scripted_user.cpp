#include "cad/scripted_user.h"

namespace dravik::cad {

Answer ScriptedUser::Ask(PromptKind, const std::string& prompt) {
  transcript_.push_back("? " + prompt);
  if (answers_.empty()) {
    transcript_.push_back("(没有更多回答: ESC)");
    return Answer::EscKey();
  }
  Answer a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

void ScriptedUser::Print(const std::string& text) { transcript_.push_back(text); }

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
