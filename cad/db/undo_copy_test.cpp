// The copy an undo step keeps is the entity as it was, with the handles of
// what it owns: U puts it back under the same handles, which other objects
// and the file name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "cad/db/entities.h"
#include "cad/db/undo_log.h"

namespace dravik::cad {
namespace {

// One entity to copy and the way to read its handles back. The reader casts without a check, so it
// must fit the type that make builds.
struct Case {
  const char* kind;
  std::function<std::unique_ptr<Entity>()> make;
  // The handles of what the entity owns or links to, in order.
  std::function<std::vector<Handle>(const Entity&)> children;
};

// Each case's reader runs over both the entity and its copy. The handles within a case are nonzero
// and differ from each other, so a lost or swapped one shows up as a difference.
TEST(UndoCopy, KeepsTheHandlesOfWhatTheEntityOwns) {
  const Case cases[] = {
      {"block reference with attributes",
       [] {
         auto ins = std::make_unique<Insert>();
         for (Handle h : {0x21, 0x22}) {
           ins->attribs.push_back(std::make_unique<Attrib>());
           ins->attribs.back()->handle = h;
         }
         // Held outside the attribute list, so UndoCopy has to carry it over apart from its loop
         // over the attributes.
         ins->seqendHandle = 0x23;
         return ins;
       },
       [](const Entity& e) {
         const auto& ins = static_cast<const Insert&>(e);
         return std::vector<Handle>{ins.attribs[0]->handle, ins.attribs[1]->handle, ins.seqendHandle};
       }},
      {"old-style polyline",
       [] {
         auto pl = std::make_unique<Polyline>();
         for (Handle h : {0x31, 0x32}) {
           PolyVertex v;
           v.handle = h;
           pl->vertices.push_back(v);
         }
         pl->seqendHandle = 0x33;
         return pl;
       },
       [](const Entity& e) {
         const auto& pl = static_cast<const Polyline&>(e);
         return std::vector<Handle>{pl.vertices[0].handle, pl.vertices[1].handle, pl.seqendHandle};
       }},
      {"image",
       [] {
         auto img = std::make_unique<Image>();
         // The branch of UndoCopy that sets this serves Wipeout as well.
         img->imageDefReactor = 0x41;
         return img;
       },
       [](const Entity& e) { return std::vector<Handle>{static_cast<const Image&>(e).imageDefReactor}; }},
      {"associative hatch",
       [] {
         auto h = std::make_unique<Hatch>();
         HatchPath p;
         // UndoCopy pairs paths by index, so this list returns to the right path only if clone
         // keeps their order.
         p.sourceBoundaries = {0x51};
         h->paths.push_back(p);
         return h;
       },
       [](const Entity& e) { return static_cast<const Hatch&>(e).paths[0].sourceBoundaries; }},
      {"kind kept as its tags, with followers",
       [] {
         // Covers the EntityType::Other branch, where followers get their handles back one by one.
         auto raw = std::make_unique<RawEntity>("MINSERT");
         raw->followers.push_back(std::make_unique<Attrib>());
         raw->followers.back()->handle = 0x61;
         return raw;
       },
       [](const Entity& e) { return std::vector<Handle>{static_cast<const RawEntity&>(e).followers[0]->handle}; }},
  };
  for (const Case& c : cases) {
    // All kinds share the checks below; this names the one that failed.
    SCOPED_TRACE(c.kind);
    std::unique_ptr<Entity> e = c.make();
    // No case uses 0x10 inside, so the entity's own handle can't be mistaken for one it holds.
    e->handle = 0x10;
    const std::unique_ptr<Entity> copy = UndoCopy(*e);
    EXPECT_EQ(copy->handle, 0x10u);
    EXPECT_EQ(c.children(*copy), c.children(*e));
  }
}

}  // namespace
}  // namespace dravik::cad
