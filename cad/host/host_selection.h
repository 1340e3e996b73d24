// The selection engine behind the automation interface's selection sets and
// the command line's object selection (implemented in host_selection.cpp, its
// filters in selection_filter.cpp, the prompt's words and gathering in
// selection_prompt.cpp).
//
// Our CAD selects by geometry whatever the view shows: a window or crossing
// pick finds entities outside the visible part of the drawing too.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cad/host/host_session.h"

namespace dravik::cad::selection {

enum class Shape {
  Window,    // every point of the entity's outline inside the polygon
  Crossing,  // an outline point inside, or an outline segment crossing the boundary
  Fence,     // an outline segment crossing the fence line
};

// Model space entities that the shape takes, in drawing order.  Entities on
// layers that are off or frozen are left out, and so are those that fail
// `filter` (tested before the geometry, which costs far more).
std::vector<Entity*> ByShape(const DocState& doc, Shape shape, const std::vector<Point2>& polygon,
                             const host::SelectionFilter& filter = {});
// The topmost entity under a pick box of a few pixels about p that passes
// `filter` (nullptr when none); wipeouts only while their frames are shown.
// A text is under the box wherever its box, as drawn, is.
Entity* AtPoint(const DocState& doc, Point2 p, const host::SelectionFilter& filter = {});
// The filter of the on-screen selection of `doc` waiting for the user
// (empty when none waits or it has none): what a click at it may take.
host::SelectionFilter PromptFilter(const DocState& doc);
// Whether a pick may take the entity at all (live, model space, layer on
// and thawed).
bool Selectable(const Entity& e, const DocState& doc);
// Whether the entity passes every pair of the filter (ANDed).  Throws
// HostError(kInvalidArgument) for a group code the filter does not know.
bool Passes(const Entity& e, const host::SelectionFilter& filter);

// --- the object selection prompt ("选择对象:") -------------------------------------
// One piece of logic for the words answered there, whether a string sent
// to the command line holds them or the user types them at the window.

// A word of the prompt (no case, blanks about it dropped): typed in full
// (WINDOW, PREVIOUS), by its capitals (below) or by a longer part of it
// from its start (WIN, CPOL).
enum class Word {
  None,             // not a word of the prompt
  Previous,         // P(revious): the previous selection
  All,              // ALL
  Last,             // L(ast): the newest entity
  Window,           // W(indow): two corners
  Crossing,         // C(rossing): two corners
  WindowPolygon,    // WP(olygon): points until Enter
  CrossingPolygon,  // CP(olygon): points until Enter
  Fence,            // F(ence): points until Enter
  Undo,             // U(ndo): the last answer's change taken back
  Remove,           // R(emove): what is found next is taken out
  Add,              // A(dd): what is found next is added again
};
Word WordOf(std::string_view typed);
// The prompt while answers take entities out (after R).
inline constexpr std::string_view kRemovePrompt = "删除对象: ";

// What P, ALL and L find in `doc` (what a pick may take), and of it what
// passes `filter`.
std::vector<Handle> FoundByWord(const DocState& doc, Word word, const host::SelectionFilter& filter = {});
// The corners of the box from a to b, from its lower left corner.
std::vector<Point2> Corners(Point2 a, Point2 b);
// The handles of what the shape takes and the user may pick (wipeouts
// only while their frames are shown).
std::vector<Handle> FoundByShape(const DocState& doc, Shape shape, const std::vector<Point2>& polygon,
                                 const host::SelectionFilter& filter = {});

// The points a shape word (W, C, WP, CP, F) asks for, one prompt at a time.
class ShapePoints {
 public:
  explicit ShapePoints(Word word) : word_(word) {}
  // The prompt of the next point.
  std::string Prompt() const;
  // Whether the points are a box's two corners (W, C).
  bool IsBox() const { return word_ == Word::Window || word_ == Word::Crossing; }
  // Takes a point; true when the shape is whole (a box's second corner).
  bool Add(Point2 p);
  // U: the last point taken back (a polygon's or fence's).
  void Back();
  // Whether Enter ends the points now: a polygon's or fence's second
  // point is in.
  bool MayEnd() const;
  // The first corner of a box whose other corner is asked for.
  std::optional<Point2> BoxBase() const;
  std::vector<Handle> Found(const DocState& doc, const host::SelectionFilter& filter = {}) const;

 private:
  Word word_;
  std::vector<Point2> points_;
};

// Adds found to set, or takes it out: the handles that changed.
std::vector<Handle> Merge(std::vector<Handle>& set, const std::vector<Handle>& found, bool remove);
// "找到 2 个" for a first find, "找到 1 个，总计 3 个" after it, "删除 1 个，总计 2 个".
std::string CountText(std::size_t changed, std::size_t total, bool removed);

// A selection being made: what its answers found, whether they add or
// take out (R and A), and what each changed, for U to take back.
class Gathering {
 public:
  // Adds what an answer found, or takes it out (`remove`, or after R):
  // how many entities it changed.
  std::size_t Take(std::span<const Handle> found, bool remove = false);
  // U: the last answer that changed anything taken back.  Its count and
  // whether it had taken entities out; nullopt when none is left.
  struct TakenBack {
    std::size_t count;
    bool hadRemoved;
  };
  std::optional<TakenBack> Undo();
  bool Removing() const { return removing_; }
  void SetRemoving(bool removing) { removing_ = removing; }
  const std::vector<Handle>& handles() const { return handles_; }
  void clear();

 private:
  // What each answer changed lies in one log, its handles from `start`
  // on: a command string names the pieces of a boundary one answer each,
  // and a list of its own per answer cost more than the answer.
  struct Step {
    std::size_t start;
    bool removed;
  };
  std::vector<Handle> handles_;
  std::vector<Handle> changed_;
  std::vector<Step> steps_;
  bool removing_ = false;
};

}  // namespace dravik::cad::selection
