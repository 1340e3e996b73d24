/*
 * Packs a script's answers into one byte string and hands them back one prompt at a time.
 * push_back writes a kind byte followed by the fields that kind uses, and Decode reads them in the
 * same order; no record length is stored, so a change to one must be made in the other or every
 * later answer is misread. Next moves a read position through the bytes, and ScriptedUser::Ask
 * draws on it, answering Esc when nothing is left. Prompts, printed lines and that Esc note all go
 * through Note into the transcript and to onLine.
 */
#include "cad/host/scripted_user.h"

#include <cstring>
#include <stdexcept>

namespace dravik::cad {

namespace {

// Seven bits to a byte, lowest first, with the high bit set on all but the last: 300 becomes AC
// 02, and sizes below 128 take one byte.
void PutSize(std::string& out, std::size_t n) {
  for (; n >= 0x80; n >>= 7) out += static_cast<char>((n & 0x7F) | 0x80);
  out += static_cast<char>(n);
}

std::size_t GetSize(const std::string& in, std::size_t& at) {
  std::size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(in[at++]);
    // Widened before the shift, since from the fifth byte on the bits would no longer fit an int.
    n |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return n;
  }
}

void PutText(std::string& out, const std::string& text) {
  PutSize(out, text.size());
  out += text;
}

std::string GetText(const std::string& in, std::size_t& at) {
  const std::size_t n = GetSize(in, at);
  std::string text = in.substr(at, n);
  at += n;
  return text;
}

// A point as its coordinates' bytes; z only where the kind keeps one.
void PutPoint(std::string& out, const host::Point3& p, bool z) {
  out.append(reinterpret_cast<const char*>(&p.x), sizeof p.x);
  out.append(reinterpret_cast<const char*>(&p.y), sizeof p.y);
  if (z) out.append(reinterpret_cast<const char*>(&p.z), sizeof p.z);
}

host::Point3 GetPoint(const std::string& in, std::size_t& at, bool z) {
  host::Point3 p;
  // Copied bytewise because a coordinate may start at any offset, not only at an aligned one.
  std::memcpy(&p.x, in.data() + at, sizeof p.x);
  std::memcpy(&p.y, in.data() + at + sizeof p.x, sizeof p.y);
  at += sizeof p.x + sizeof p.y;
  if (z) {
    std::memcpy(&p.z, in.data() + at, sizeof p.z);
    at += sizeof p.z;
  }
  return p;
}

}  // namespace

// Fields the kind does not use are dropped and come back as defaults; an Esc or Enter costs one
// byte.
void AnswerList::push_back(const Answer& a) {
  using K = Answer::Kind;
  bytes_ += static_cast<char>(a.kind);
  switch (a.kind) {
    case K::Point:
    case K::EntityAt:
      PutPoint(bytes_, a.point, true);
      break;
    case K::Entity:
      PutText(bytes_, a.text);
      PutPoint(bytes_, a.point, true);
      break;
    case K::Text:
      PutText(bytes_, a.text);
      break;
    case K::Enter:
    case K::Esc:
      break;
    case K::Window:
    case K::Crossing:
      PutPoint(bytes_, a.point, true);
      PutPoint(bytes_, a.point2, true);
      break;
    case K::Handles:
      PutSize(bytes_, a.handles.size());
      for (const auto& h : a.handles) PutText(bytes_, h);
      break;
  }
  ++count_;
}

// Leaves `at` on the start of the next answer; it must come in on the start of one.
Answer AnswerList::Decode(std::size_t& at) const {
  using K = Answer::Kind;
  Answer a;
  a.kind = static_cast<K>(bytes_[at++]);
  switch (a.kind) {
    case K::Point:
    case K::EntityAt:
      a.point = GetPoint(bytes_, at, true);
      break;
    case K::Entity:
      a.text = GetText(bytes_, at);
      a.point = GetPoint(bytes_, at, true);
      break;
    case K::Text:
      a.text = GetText(bytes_, at);
      break;
    case K::Enter:
    case K::Esc:
      break;
    case K::Window:
    case K::Crossing:
      a.point = GetPoint(bytes_, at, true);
      a.point2 = GetPoint(bytes_, at, true);
      break;
    case K::Handles:
      a.handles.resize(GetSize(bytes_, at));
      for (auto& h : a.handles) h = GetText(bytes_, at);
      break;
  }
  return a;
}

Answer AnswerList::operator[](std::size_t i) const {
  std::size_t at = 0;
  // Answers differ in length, so those before i are decoded just to get past them.
  for (std::size_t k = 0; k < i; ++k) Decode(at);
  return Decode(at);
}

Answer AnswerList::at(std::size_t i) const {
  if (i >= count_) throw std::out_of_range("AnswerList::at");
  return (*this)[i];
}

void AnswerList::clear() {
  // Swapping with a temporary gives the buffer back, which std::string::clear usually keeps.
  std::string().swap(bytes_);
  count_ = read_ = readAt_ = 0;
}

void AnswerList::append(const AnswerList& other) {
  // Starts at the other list's read position, so answers it already gave out do not return: with 2
  // of 5 read, 3 are added.
  bytes_.append(other.bytes_, other.readAt_);
  count_ += other.count_ - other.read_;
}

// Needs an unread answer; Ask checks Unread first.
Answer AnswerList::Next() {
  Answer a = Decode(readAt_);
  // All read: the room goes, so that a long session's answers do not
  // stay behind the step that took them.
  if (++read_ == count_) clear();
  return a;
}

void ScriptedUser::Note(std::string_view first, std::string_view second) {
  const std::string_view line = transcript_.append(first, second);
  if (onLine) onLine(std::string(line));
}

// The prompt's kind is ignored: the next answer is given whatever was asked.
Answer ScriptedUser::Ask(PromptKind, const std::string& prompt) {
  Note("? ", prompt);
  if (answers_.Unread() == 0) {
    Note("(没有更多回答: ESC)");
    return Answer::EscKey();
  }
  return answers_.Next();
}

void ScriptedUser::Print(std::string_view text) { Note(text); }

std::string ScriptedUser::TranscriptText() const {
  std::string out;
  for (const auto& line : transcript_) out += line + "\n";
  return out;
}

// Picks prompts out of the kept lines, so one that has left the transcript is missing here too.
std::vector<std::string> ScriptedUser::Prompts() const {
  std::vector<std::string> out;
  for (const auto& line : transcript_)
    if (line.rfind("? ", 0) == 0) out.push_back(line.substr(2));
  return out;
}

}  // namespace dravik::cad
