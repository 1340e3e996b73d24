// The spot heights of a CASS drawing as the terrain commands read and
// write them, and the annotation probe that pairs them.
//
// An elevation point is a block reference on layer "GCD" whose insertion
// point carries the height in its z; nothing else holds the height.  Its
// elevation annotation is a single-line text on "GCD" beside it that shows
// the same height with two decimals.  A pair whose point has been given its
// height goes to "GCD1" in colour 4 (cyan).
//
// The annotation probe finds the point of an annotation: a twelve-sided
// polygon about a place just north-east of the annotation's insertion
// point, used as a crossing polygon; the caller acts only when the probe
// catches exactly one entity, so an annotation with two candidates is left
// for manual work rather than guessed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::terrain {

// Layers (the host compares layer names without regard to case, so "gcd"
// and "GCD" are one layer).
inline constexpr const char* kElevationLayer = "GCD";
inline constexpr const char* kRestoredLayer = "GCD1";
// Colours (AutoCAD colour index).
inline constexpr int kDoneColor = 4;    // cyan: dealt with, or changed
inline constexpr int kAskingColor = 5;  // blue: the annotation asked about now

// Feature codes and the point block.
inline constexpr const char* kElevationPointBlock = "gc200";
inline constexpr const char* kElevationPointCode = "202101";
inline constexpr const char* kElevationAnnotationCode = "202111";

// AnnotationValue: the number the annotation's text begins with, blanks,
// tabs and line feeds skipped wherever they stand, "." as the decimal
// separator, an exponent written E or D; 0 when the text does not begin
// with a number ("56.35m" gives 56.35, "5 6.3" gives 56.3).
double AnnotationValue(std::string_view text);
// Whether the text begins with a number at all (so that its value 0 is a
// real 0 and not a text of letters).
bool BeginsWithNumber(std::string_view text);
// The height as an annotation shows it: two decimals ("0.00").
std::string AnnotationText(double height);

// ExplodeFirstNotice: the warning box the restoring commands show once,
// right after connecting.
void ExplodeFirstNotice();

// AskProbeRadius: "预处理!" on the command line, the whole-number prompt
// "请输入搜索范围:<3>/:", then "正在处理第1步!".  0, Enter and Esc give 3;
// any other number, negative ones included, is used as given.
int AskProbeRadius(const host::DocumentPtr& doc);

// The probe's centre for an annotation: its insertion point moved 1.5 east
// and 0.5 north, at z = 0 whatever the annotation's own z.
host::Point3 ProbeCentre(const host::Point3& insertion);

// Recreates the named set and selects into it whatever crosses the probe
// polygon about the centre (mode 7), with the filter (none when empty).
// Returns the set, or nullptr when it could not be made; a failed search
// leaves it empty.
host::SelectionSetPtr ProbeAbout(const host::DocumentPtr& doc, const host::Point3& centre, double radius,
                                 const std::string& setName, const host::SelectionFilter& filter = {});

// ProbeSearch: recreates the named set and selects into it, crossing the
// annotation's probe polygon (mode 7), with the filter (none when empty).
// Returns the set, or nullptr when it could not be made; a failed search
// leaves it empty, so the caller sees no hit.
host::SelectionSetPtr ProbeSearch(const host::DocumentPtr& doc, const host::EntityPtr& annotation, int radius,
                                  const std::string& setName, const host::SelectionFilter& filter = {});

// RestorePointHeight: the point's insertion point takes the annotation's
// value as its z (x and y stay), then the annotation goes to "gcd1", the
// point to "gcd" and the annotation takes colour 4.  The pair is marked
// only once the height is written: when the point's height cannot be
// written (the entity has no insertion point, it lies on a locked layer),
// nothing else changes and the annotation stays on "GCD" for manual work.
// The three marking changes are each skipped when refused.  An annotation
// whose text is not a number gives no height: the pair is left as it was
// and the annotation noted in `unread` (UnreadAnnotationLine).  True when
// the height was written.
bool RestorePointHeight(const host::EntityPtr& annotation, const host::EntityPtr& point,
                        std::vector<std::string>* unread = nullptr);

// The line that names an annotation whose text gives no height: its text
// and its place.
std::string UnreadAnnotationLine(const host::EntityPtr& annotation, std::string_view text);
// The pairs left because their annotation is no number, listed in the
// report file and shown; nothing happens for an empty list.
void ReportUnreadAnnotations(const std::vector<std::string>& unread);

}  // namespace dravik::terrain
