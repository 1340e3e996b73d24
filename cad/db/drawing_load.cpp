// Completing a drawing read from a file: the tables, records and objects
// every drawing has, layouts linked to their block records.
#include "cad/db/drawing.h"

#include <algorithm>
#include <unordered_map>

#include "cad/db/entities.h"
#include "cad/db/objects.h"

namespace dravik::cad {

// --- loading support -----------------------------------------------------------

namespace {

// Builds a record that is nothing but a name and raw tags. Callers give the name twice, here for
// lookup in the table and as tag 2 of the body, and the two must agree.
std::unique_ptr<TableRecord> genericRecord(std::string_view name, std::initializer_list<RawTag> body) {
  auto r = std::make_unique<TableRecord>();
  r->name = Name(name);
  r->extras = body;
  return r;
}

}  // namespace

// Each default is looked up first and added only when absent, so what the file itself says is kept
// and a second call adds nothing.
void Drawing::ensureDefaults() {
  if (!header_.find("$ACADVER")) header_.set("$ACADVER", std::string("AC1024"), 1);
  if (!header_.find("$DWGCODEPAGE")) header_.set("$DWGCODEPAGE", std::string("ANSI_1252"), 3);

  // The description goes on a linetype added here only; one the file already has keeps its own,
  // even an empty one.
  auto lt = [&](const char* n, const char* desc) {
    if (linetypes_.find(n)) return;
    auto l = std::make_unique<Linetype>();
    l->name = Name(n);
    l->description = desc;
    linetypes_.add(std::move(l));
  };
  lt("ByBlock", "");
  lt("ByLayer", "");
  lt("Continuous", "Solid line");
  if (!layers_.find("0")) {
    auto l = std::make_unique<Layer>();
    l->name = Name("0");
    layers_.add(std::move(l));
  }
  if (!styles_.find("Standard")) {
    auto s = std::make_unique<TextStyle>();
    s->name = Name("Standard");
    styles_.add(std::move(s));
  }
  if (!appIds_.find("ACAD")) {
    auto a = std::make_unique<AppId>();
    a->name = Name("ACAD");
    appIds_.add(std::move(a));
  }
  if (!dimStyles_.find("Standard"))
    dimStyles_.add(genericRecord(
        "Standard", {{100, "AcDbSymbolTableRecord"}, {100, "AcDbDimStyleTableRecord"}, {2, "Standard"}, {70, "0"}}));
  if (!vports_.find("*Active"))
    vports_.add(genericRecord("*Active", {{100, "AcDbSymbolTableRecord"},
                                          {100, "AcDbViewportTableRecord"},
                                          {2, "*Active"},
                                          {70, "0"},
                                          {10, "0.0"},
                                          {20, "0.0"},
                                          {11, "1.0"},
                                          {21, "1.0"},
                                          {12, "210.0"},
                                          {22, "148.5"},
                                          {13, "0.0"},
                                          {23, "0.0"},
                                          {14, "10.0"},
                                          {24, "10.0"},
                                          {15, "10.0"},
                                          {25, "10.0"},
                                          {16, "0.0"},
                                          {26, "0.0"},
                                          {36, "1.0"},
                                          {17, "0.0"},
                                          {27, "0.0"},
                                          {37, "0.0"},
                                          {40, "297.0"},
                                          {41, "1.7777777777777777"},
                                          {42, "50.0"},
                                          {43, "0.0"},
                                          {44, "0.0"},
                                          {50, "0.0"},
                                          {51, "0.0"},
                                          {71, "0"},
                                          {72, "1000"},
                                          {73, "1"},
                                          {74, "3"},
                                          {75, "0"},
                                          {76, "0"},
                                          {77, "0"},
                                          {78, "0"},
                                          {281, "0"},
                                          {65, "1"},
                                          {110, "0.0"},
                                          {120, "0.0"},
                                          {130, "0.0"},
                                          {111, "1.0"},
                                          {121, "0.0"},
                                          {131, "0.0"},
                                          {112, "0.0"},
                                          {122, "1.0"},
                                          {132, "0.0"},
                                          {79, "0"},
                                          {146, "0.0"}}));
  // Later steps lean on these two blocks: the sort table hangs on *Model_Space, and linkLayouts()
  // gives each of them a LAYOUT when none shows it.
  for (const char* n : {"*Model_Space", "*Paper_Space"}) {
    if (blocks_.find(n)) continue;
    auto b = std::make_unique<BlockDef>();
    b->name = Name(n);
    blocks_.add(std::move(b));
  }
}

namespace {
// The block record a LAYOUT object shows: the pointer of its AcDbLayout part.
RawTag* layoutBlockPointer(DxfObject& o) {
  // Code 330 also occurs in other parts of an object, so it counts only between the 100
  // "AcDbLayout" marker and the next 100. With the tags 330 1F, 100 AcDbLayout, 330 1B the answer
  // is 1B. The result points into o.tags, so that the caller can rewrite it in place; adding tags
  // may invalidate it.
  bool inLayout = false;
  for (RawTag& t : o.tags) {
    if (t.code == 100)
      inLayout = t.value == "AcDbLayout";
    else if (inLayout && t.code == 330)
      return &t;
  }
  return nullptr;
}
// Reads only the AcDbLayout part, as above. A LAYOUT without a name there yields an empty string,
// which linkLayouts() treats like any name other than "Model".
std::string layoutName(const DxfObject& o) {
  bool inLayout = false;
  for (const RawTag& t : o.tags) {
    if (t.code == 100)
      inLayout = t.value == "AcDbLayout";
    else if (inLayout && t.code == 1)
      return t.value;
  }
  return {};
}
}  // namespace

// Layouts and the block records they show name each other: a LAYOUT whose
// block record the file lacks (a table rebuilt without its handles) is
// given the layout block it stands for; a layout block without its LAYOUT
// gets one, never a second one beside a LAYOUT that only lost its link.
void Drawing::linkLayouts(Handle layoutDict, LoadRepairs* repairs) {
  // If two blocks carry the same record handle, the later one in the table is the one found.
  std::unordered_map<Handle, BlockDef*, HandleHash> byRecord;
  for (const auto& b : blocks_) byRecord[b->recordHandle] = b.get();
  std::unordered_map<const BlockDef*, Handle> shownBy;
  // Positions stay right because nothing is added to or taken from objects_ until all orphans are
  // dealt with.
  std::vector<std::size_t> orphans;  // positions in objects_
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    DxfObject& o = objects_[i];
    if (o.type != "LAYOUT") continue;
    RawTag* ptr = layoutBlockPointer(o);
    // A LAYOUT is an orphan if it has no pointer, if the pointer finds no block or one that is no
    // layout block, or if an earlier LAYOUT already shows that block. The first in objects_ keeps
    // a contested block.
    auto it = ptr ? byRecord.find(handleFromHex(ptr->value)) : byRecord.end();
    if (it != byRecord.end() && it->second->isLayout() && !shownBy.count(it->second)) {
      shownBy[it->second] = o.handle;
      continue;
    }
    orphans.push_back(i);
  }
  // Rejected layouts are only marked at first; erasing them at once would shift the positions
  // still waiting in orphans.
  std::vector<char> dropped(objects_.size(), 0);
  for (std::size_t i : orphans) {
    DxfObject& o = objects_[i];
    const std::string name = layoutName(o);
    BlockDef* target = nullptr;
    // "Model" may take only model space, and is dropped rather than given a paper space if that is
    // already shown. Any other name takes the first paper space block still free, in table order.
    // A LAYOUT without a handle gets no target, since no block could point back to it.
    if (o.handle && name == "Model") {
      target = &modelSpaceBlock();
      if (shownBy.count(target)) target = nullptr;
    } else if (o.handle) {
      for (const auto& b : blocks_)
        if (b->isPaperSpace() && !shownBy.count(b.get())) {
          target = b.get();
          break;
        }
    }
    if (!target) {
      if (repairs) repairs->layouts.push_back("布局“" + name + "”没有所属的块记录，已舍弃");
      // The dropped layout must leave its owner's dictionary and the layout dictionary, or an
      // entry would name an object that is gone. Where both are the same dictionary, the second
      // round finds nothing to erase and writes nothing.
      for (Handle dict : {o.owner, layoutDict}) {
        DxfObject* d = object(dict);
        if (!d || d->type != "DICTIONARY") continue;
        auto entries = dictionaryEntries(*d);
        if (std::erase_if(entries, [&](const auto& e) { return e.second == o.handle; }) > 0)
          dictionaryAssign(*d, entries);
      }
      dropped[i] = 1;
      continue;
    }
    if (RawTag* ptr = layoutBlockPointer(o))
      ptr->value = handleToHex(target->recordHandle);
    else
      o.tags.push_back({330, handleToHex(target->recordHandle)});
    if (repairs) repairs->layouts.push_back("布局“" + name + "”与块记录“" + target->name.str() + "”已重新关联");
    // Claims the block at once, so that the next orphan goes on to another one.
    shownBy[target] = o.handle;
  }
  // The predicate ignores the object and counts along dropped, so both lists must still have the
  // same length and order here. The counter is captured by reference, so copies of the predicate
  // share it.
  if (std::find(dropped.begin(), dropped.end(), 1) != dropped.end()) {
    std::size_t k = 0;
    std::erase_if(objects_, [&](const DxfObject&) { return dropped[k++] != 0; });
    // The largest size_t equals no real size of objects_, so the old index size cannot pass for
    // that of the changed list, even if as many objects are added again later.
    objectIndexSize_ = static_cast<std::size_t>(-1);
  }
  // The layout dictionary must exist by now, as the pointer is used without a test.
  auto entries = dictionaryEntries(*object(layoutDict));
  int tab = 1;
  for (const auto& b : blocks_) {
    auto shown = shownBy.find(b.get());
    if (shown != shownBy.end()) {
      b->layout = shown->second;
      continue;
    }
    // For a block that no LAYOUT shows. Only model space and *Paper_Space are given a new one
    // below; any other block keeps its pointer if that leads to some LAYOUT, and is otherwise set
    // to 0.
    const DxfObject* named = b->layout ? object(b->layout) : nullptr;
    if (named && named->type != "LAYOUT") named = nullptr;
    if (!b->isModelSpace() && !b->name.sameNoCase("*Paper_Space")) {
      if (!named) b->layout = 0;  // a pointer to nothing is no layout
      continue;
    }
    // Model space gets tab 0 and the paper space made here tab 1. The name grows an underscore
    // when the dictionary has it already: with "Layout1" taken, the new one is "Layout1_".
    Handle h = newHandle();
    bool model = b->isModelSpace();
    std::string lname = model ? "Model" : "Layout1";
    for (const auto& [n, eh] : entries)
      if (n == lname) lname += "_";
    objects_.push_back(makeLayout(h, layoutDict, lname, b->recordHandle, model ? 0 : tab++, model));
    objectIndexSize_ = static_cast<std::size_t>(-1);
    // The dictionary is looked up again after the push_back above, which may have moved every
    // object in the list.
    dictionarySet(*object(layoutDict), lname, h);
    b->layout = h;
  }
}

// The order matters: the defaults come first so that the records added are there when missing
// handles are assigned, and the sort table is read last because draw ranks are kept by entity
// handle.
LoadRepairs Drawing::finishLoading() {
  expectNoReaders("Drawing::finishLoading");
  LoadRepairs repairs;
  ensureDefaults();
  assignMissingHandles(repairs);
  readSortTable();
  spatial_.reset();
  return repairs;
}

}  // namespace dravik::cad
