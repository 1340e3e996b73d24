#include "annotation/merge.h"

#include <algorithm>
#include <utility>

#include "annotation/annotation_steps.h"
#include "platform/services.h"
#include "shell/host/error.h"
#include "shell/maimod_keys.h"

namespace dravik::annotation {

void SortPiecesByX(std::vector<MergePiece>& pieces) {
  const std::size_t n = pieces.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j)
      if (pieces[j].x < pieces[i].x) std::swap(pieces[i], pieces[j]);
}

std::string JoinPieces(const std::vector<MergePiece>& pieces) {
  std::string s;
  for (const auto& p : pieces) s += p.text;
  return s;
}

namespace {

// What one pass reads of its pieces.  Height and layer are single values
// that every piece overwrites: the piece the set lists last supplies both.
struct PassPieces {
  std::vector<MergePiece> pieces;
  double height = 0;
  std::string layer;
};

PassPieces ReadPieces(const host::Entities& texts) {
  PassPieces pass;
  host::ResumeNext step;
  for (const auto& text : texts) {
    MergePiece piece;
    if (auto p = step.value([&] { return text->InsertionPoint(); })) {
      piece.x = p->x;
      piece.y = p->y;
    }
    if (auto s = step.value([&] { return text->TextString(); })) piece.text = *s;
    if (auto h = step.value([&] { return text->Height(); })) pass.height = *h;
    if (auto l = step.value([&] { return text->Layer(); })) pass.layer = *l;
    pass.pieces.push_back(std::move(piece));
  }
  return pass;
}

// The merged text at the first piece, along the line to the last one;
// nullptr when the host refuses to make it.
host::EntityPtr AddMergedText(const host::DocumentPtr& doc, const PassPieces& pass) {
  host::ResumeNext step;
  const MergePiece& first = pass.pieces.front();
  const MergePiece& last = pass.pieces.back();
  const host::Point3 p1{first.x, first.y, 0}, pn{last.x, last.y, 0};
  const double angle = step.value([&] { return doc->Utility().AngleFromXAxis(p1, pn); }).value_or(0);
  auto made = step.value([&] { return doc->ModelSpace()->AddText(JoinPieces(pass.pieces), p1, pass.height); });
  if (!made || !*made) return nullptr;
  const host::EntityPtr text = *made;
  step([&] { text->SetRotation(angle); });
  step([&] { text->SetLayer(pass.layer); });
  step([&] { text->SetColor(kMergedColor); });
  return text;
}

}  // namespace

void MergeAnnotation() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  host::ResumeNext step;
  for (;;) {
    // --- Esc found down when a group begins ends the merge ---
    if (shell::MaiMod::EscAbort()) {
      platform::MsgBox("被用户中断！", platform::Icon::Critical, platform::Buttons::Ok, "提示");
      return;
    }
    // --- the pieces of one group; nothing picked ends the merge ---
    const host::SelectionSetPtr set = SelectOnScreenSet(kTextSet, Filter(0, std::string("text")));
    const host::Entities texts = Items(set);
    if (texts.empty()) return;

    // --- a piece that cannot be erased (locked layer) stops the pass
    // before anything is made: the merged text would stand beside it ---
    if (std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return shell::OnLockedLayer(*doc, *t); })) {
      Prompt(doc, "\r\n所选注记有的在锁定图层上，本组未合并。\r\n");
      continue;
    }
    // --- read, order left to right, make the merged text ---
    PassPieces pass = ReadPieces(texts);
    SortPiecesByX(pass.pieces);
    // The pieces are erased only once the text that replaces them exists.
    if (!AddMergedText(doc, pass)) continue;
    step([&] { set->Erase(); });
  }
}

}  // namespace dravik::annotation
