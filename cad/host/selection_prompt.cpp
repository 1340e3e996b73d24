// The object selection prompt ("选择对象:"): its words, the points a shape
// word asks for, and a selection being gathered answer by answer.
#include <algorithm>

#include "cad/host/host_selection.h"
#include "cad/host/input_text.h"
#include "cad/host/selection_filter.h"

namespace dravik::cad {

selection::Word selection::WordOf(std::string_view typed) {
  const std::size_t a = typed.find_first_not_of(' '), b = typed.find_last_not_of(' ');
  if (a == std::string_view::npos) return Word::None;
  const std::string_view w = typed.substr(a, b - a + 1);
  // Each word as its keyword: in full, by its capitals, or by a longer
  // part of it (WIN, CPOL, PREV), as a CAD user types them.  No two
  // share a part, so the first that matches is the word.
  static const std::pair<std::string_view, Word> kWords[] = {
      {"WPolygon", Word::WindowPolygon},
      {"CPolygon", Word::CrossingPolygon},
      {"Window", Word::Window},
      {"Crossing", Word::Crossing},
      {"Fence", Word::Fence},
      {"Last", Word::Last},
      {"Previous", Word::Previous},
      {"ALL", Word::All},
      {"Add", Word::Add},
      {"Remove", Word::Remove},
      {"Undo", Word::Undo},
  };
  for (const auto& [keyword, word] : kWords)
    if (KeywordMatches(w, keyword)) return word;
  return Word::None;
}

std::vector<Handle> selection::FoundByWord(const DocState& doc, Word word, const host::SelectionFilter& filter) {
  std::vector<Handle> found;
  const auto& ms = doc.db().modelSpace();
  switch (word) {
    case Word::Previous:
      for (Handle h : doc.previousSelection)
        if (Entity* e = doc.db().entityByHandle(h); e && Selectable(*e, doc)) found.push_back(h);
      break;
    case Word::All:
      for (const Entity& e : ms)
        if (Selectable(e, doc)) found.push_back(e.handle);
      break;
    case Word::Last:
      for (std::size_t i = ms.size(); i-- > 0;)
        if (Selectable(ms[i], doc)) {
          found.push_back(ms[i].handle);
          break;
        }
      break;
    default:
      break;
  }
  if (!filter.empty()) {
    FilterTest passes(filter);
    std::erase_if(found, [&](Handle h) { return !passes(*doc.db().entityByHandle(h)); });
  }
  return found;
}

std::string selection::ShapePoints::Prompt() const {
  if (IsBox()) return points_.empty() ? "指定第一个角点: " : "指定对角点: ";
  if (points_.empty()) return word_ == Word::Fence ? "指定第一个栏选点: " : "第一圈围点: ";
  return "指定直线的端点或 [放弃(U)]: ";
}

bool selection::ShapePoints::Add(Point2 p) {
  points_.push_back(p);
  return IsBox() && points_.size() == 2;
}

void selection::ShapePoints::Back() {
  if (!points_.empty()) points_.pop_back();
}

bool selection::ShapePoints::MayEnd() const { return !IsBox() && points_.size() >= 2; }

std::optional<Point2> selection::ShapePoints::BoxBase() const {
  if (IsBox() && points_.size() == 1) return points_.front();
  return std::nullopt;
}

std::vector<Handle> selection::ShapePoints::Found(const DocState& doc, const host::SelectionFilter& filter) const {
  const Shape shape = word_ == Word::Window || word_ == Word::WindowPolygon       ? Shape::Window
                      : word_ == Word::Crossing || word_ == Word::CrossingPolygon ? Shape::Crossing
                                                                                  : Shape::Fence;
  if (IsBox() && points_.size() == 2) return FoundByShape(doc, shape, Corners(points_[0], points_[1]), filter);
  if (!MayEnd()) return {};
  return FoundByShape(doc, shape, points_, filter);
}

std::vector<Handle> selection::Merge(std::vector<Handle>& set, const std::vector<Handle>& found, bool remove) {
  std::vector<Handle> changed;
  for (Handle h : found) {
    auto it = std::find(set.begin(), set.end(), h);
    if (remove && it != set.end()) {
      set.erase(it);
      changed.push_back(h);
    } else if (!remove && it == set.end()) {
      set.push_back(h);
      changed.push_back(h);
    }
  }
  return changed;
}

std::string selection::CountText(std::size_t changed, std::size_t total, bool removed) {
  std::string t = std::string(removed ? "删除 " : "找到 ") + std::to_string(changed) + " 个";
  if (total != changed || removed) t += "，总计 " + std::to_string(total) + " 个";
  return t;
}

std::size_t selection::Gathering::Take(std::span<const Handle> found, bool remove) {
  remove = remove || removing_;
  if (steps_.capacity() == 0) {
    // Room for a command string's answers at once, not grown one by one.
    constexpr std::size_t kAnswers = 8;
    handles_.reserve(std::max(found.size(), kAnswers));
    changed_.reserve(std::max(found.size(), kAnswers));
    steps_.reserve(kAnswers);
  }
  const std::size_t start = changed_.size();
  for (Handle h : found) {
    auto it = std::find(handles_.begin(), handles_.end(), h);
    if (remove && it != handles_.end()) {
      handles_.erase(it);
      changed_.push_back(h);
    } else if (!remove && it == handles_.end()) {
      handles_.push_back(h);
      changed_.push_back(h);
    }
  }
  const std::size_t changed = changed_.size() - start;
  if (changed) steps_.push_back({start, remove});
  return changed;
}

std::optional<selection::Gathering::TakenBack> selection::Gathering::Undo() {
  if (steps_.empty()) return std::nullopt;
  const Step step = steps_.back();
  steps_.pop_back();
  for (std::size_t i = step.start; i < changed_.size(); ++i) {
    if (step.removed)
      handles_.push_back(changed_[i]);
    else
      std::erase(handles_, changed_[i]);
  }
  const std::size_t count = changed_.size() - step.start;
  changed_.resize(step.start);
  return TakenBack{count, step.removed};
}

void selection::Gathering::clear() {
  handles_.clear();
  changed_.clear();
  steps_.clear();
  removing_ = false;
}

}  // namespace dravik::cad
