// Handles: giving them out, and making every handle of a loaded drawing
// unique.
#include "cad/db/drawing.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_objects.h"

namespace dravik::cad {

Handle Drawing::newHandle() { return seed_++; }

void Drawing::reserveHandle(Handle h) {
    if (h >= seed_) seed_ = h + 1;
}

void Drawing::assignSubHandles(Entity& e) {
    if (e.type() == EntityType::Polyline) {
        auto& p = static_cast<Polyline&>(e);
        for (PolyVertex& v : p.vertices)
            if (v.handle == 0) v.handle = newHandle();
        if (p.seqendHandle == 0) p.seqendHandle = newHandle();
    } else if (e.type() == EntityType::Insert) {
        auto& ins = static_cast<Insert&>(e);
        for (auto& a : ins.attribs) {
            Entity* holder = byHandle_.get(a->handle);
            if (a->handle == 0 || (holder && holder != a.get())) {
                a->handle = newHandle();
            }
            a->owner = e.handle;
            byHandle_.set(a->handle, a.get());
        }
        if (!ins.attribs.empty() && ins.seqendHandle == 0) ins.seqendHandle = newHandle();
    } else if (e.type() == EntityType::Other) {
        auto& r = static_cast<RawEntity&>(e);
        for (auto& f : r.followers)
            if (f->handle == 0) f->handle = newHandle();
    }
}

void Drawing::registerHandle(Entity& e) {
    byHandle_.set(e.handle, &e);
    if (e.type() == EntityType::Insert)
        for (auto& a : static_cast<Insert&>(e).attribs) byHandle_.set(a->handle, a.get());
}

void Drawing::unregisterHandle(const Entity& e) {
    if (byHandle_.get(e.handle) == &e) byHandle_.erase(e.handle);
    if (e.type() == EntityType::Insert)
        for (auto& a : static_cast<const Insert&>(e).attribs) {
            if (byHandle_.get(a->handle) == a.get()) byHandle_.erase(a->handle);
        }
}

void Drawing::assignMissingHandles(LoadRepairs* repairs) {
    // the seed first moves above every handle in use
    auto reserve = [&](Handle h) { reserveHandle(h); };
    Handle seedVar = handleFromHex(header_.getString("$HANDSEED"));
    reserve(seedVar ? seedVar - 1 : 0);
    // An entity's own handle and those of what follows it (vertices,
    // attributes, the sequence end), in model space and in blocks alike.
    std::function<void(const Entity&)> reserveEntity = [&](const Entity& e) {
        reserve(e.handle);
        if (e.type() == EntityType::Polyline) {
            for (const PolyVertex& v : static_cast<const Polyline&>(e).vertices) reserve(v.handle);
            reserve(static_cast<const Polyline&>(e).seqendHandle);
        } else if (e.type() == EntityType::Insert) {
            for (const auto& a : static_cast<const Insert&>(e).attribs) reserveEntity(*a);
            reserve(static_cast<const Insert&>(e).seqendHandle);
        } else if (e.type() == EntityType::Other) {
            for (const auto& f : static_cast<const RawEntity&>(e).followers) reserveEntity(*f);
        }
    };
    for (auto* l : {&model_, &paper_})
        for (const auto& e : l->items_) reserveEntity(*e);
    for (const auto& b : blocks_) {
        reserve(b->recordHandle);
        reserve(b->blockHandle);
        reserve(b->endHandle);
        reserve(b->layout);
        for (const auto& e : b->entities) reserveEntity(*e);
    }
    auto reserveTable = [&](auto& t) {
        reserve(t.handle);
        for (const auto& r : t) reserve(r->handle);
    };
    reserveTable(layers_);
    reserveTable(linetypes_);
    reserveTable(styles_);
    reserveTable(appIds_);
    reserveTable(vports_);
    reserveTable(views_);
    reserveTable(ucss_);
    reserveTable(dimStyles_);
    reserve(blocks_.handle);
    for (const DxfObject& o : objects_) reserve(o.handle);
    for (const auto& g : groups_) reserve(g->handle);
    for (const auto& d : imageDefs_) reserve(d->handle);

    // a handle the file gave twice goes to its first holder only
    if (repairs) claimHandles(*repairs);

    // then everything without a handle gets one
    byHandle_.reserve(model_.items_.size() + paper_.items_.size() + 1024);
    auto fillTable = [&](auto& t) {
        if (!t.handle) t.handle = newHandle();
        for (const auto& r : t) {
            if (!r->handle) r->handle = newHandle();
            r->owner = t.handle;
        }
    };
    fillTable(vports_);
    fillTable(linetypes_);
    fillTable(layers_);
    fillTable(styles_);
    fillTable(views_);
    fillTable(ucss_);
    fillTable(appIds_);
    fillTable(dimStyles_);
    if (!blocks_.handle) blocks_.handle = newHandle();
    for (const auto& b : blocks_) {
        if (!b->recordHandle) b->recordHandle = newHandle();
        if (!b->blockHandle) b->blockHandle = newHandle();
        if (!b->endHandle) b->endHandle = newHandle();
        for (auto& e : b->entities) {
            if (!e->handle || byHandle_.contains(e->handle)) e->handle = newHandle();
            e->owner = b->recordHandle;
            assignSubHandles(*e);
            registerHandle(*e);
        }
    }
    Handle modelRecord = blocks_.find("*Model_Space")->recordHandle;
    Handle paperRecord = blocks_.find("*Paper_Space")->recordHandle;
    // Once the load's claims are made no two objects share a handle; a
    // drawing completed without them may still hold one twice.
    const bool claimed = repairs != nullptr;
    for (auto* l : {&model_, &paper_}) {
        const auto& items = l->items_;
        for (std::size_t i = 0; i < items.size(); ++i) {
            Entity& e = *items[i];
            Entity* holder = claimed ? nullptr : byHandle_.get(e.handle);
            if (!e.handle || (holder && holder != &e)) e.handle = newHandle();
            e.owner = l == &model_ ? modelRecord : paperRecord;
            e.slot_ = static_cast<std::uint32_t>(i);
            assignSubHandles(e);
            registerHandle(e);
        }
    }
    for (const auto& g : groups_)
        if (!g->handle) g->handle = newHandle();
    for (const auto& d : imageDefs_)
        if (!d->handle) d->handle = newHandle();
    for (DxfObject& o : objects_)
        if (!o.handle) {
            o.handle = newHandle();
            objectIndexSize_ = static_cast<std::size_t>(-1);
        }

    // the objects every drawing of R2000 and later has: the root
    // dictionary with the group dictionary and the layouts
    DxfObject* root = rootDictionary ? object(rootDictionary) : nullptr;
    if (!root) {
        rootDictionary = newHandle();
        objects_.insert(objects_.begin(), makeDictionary(rootDictionary, 0, false));
        objectIndexSize_ = static_cast<std::size_t>(-1);
        root = object(rootDictionary);
    }
    auto ensureDict = [&](const char* name) -> Handle {
        for (const auto& [n, h] : dictionaryEntries(*object(rootDictionary)))
            if (n == name && h && object(h) && object(h)->type == "DICTIONARY") return h;
        Handle h = newHandle();
        objects_.push_back(makeDictionary(h, rootDictionary));
        objectIndexSize_ = static_cast<std::size_t>(-1);
        dictionarySet(*object(rootDictionary), name, h);
        return h;
    };
    ensureDict("ACAD_GROUP");
    linkLayouts(ensureDict("ACAD_LAYOUT"), repairs);
}

namespace {
bool retarget(RawTag& t, Handle from, Handle to) {
    if (t.value.empty() || handleFromHex(t.value) != from) return false;
    t.value = handleToHex(to);
    return true;
}
}  // namespace

namespace {
// Handles seen so far: a bitmap while they are dense (as every CAD gives
// them out), a set beyond.
class HandleClaims {
public:
    explicit HandleClaims(Handle bound) {
        if (bound <= (Handle{1} << 25)) bits_.assign(static_cast<std::size_t>(bound / 64 + 1), 0);
    }
    // true when h was free (it is now taken)
    bool claim(Handle h) {
        if (h / 64 < bits_.size()) {
            std::uint64_t& word = bits_[static_cast<std::size_t>(h / 64)];
            const std::uint64_t bit = std::uint64_t{1} << (h % 64);
            if (word & bit) return false;
            word |= bit;
            return true;
        }
        return others_.insert(h).second;
    }

private:
    std::vector<std::uint64_t> bits_;
    std::unordered_set<Handle> others_;
};

enum class Holder { Entity, Object, Other };
}  // namespace

// Every handle of the file once: walking the objects in file order, the
// first holder of a handle keeps it and each later one gets a new handle.
void Drawing::claimHandles(LoadRepairs& repairs) {
    // visits every handle an object holds, in file order, with what holds it
    auto walk = [&](const auto& visit) {
        auto table = [&](auto& t) {
            visit(t.handle, Holder::Other, [&] { return "表 " + t.dxfName(); });
            for (const auto& r : t)
                visit(r->handle, Holder::Other, [&] { return t.dxfName() + "“" + r->name.str() + "”"; });
        };
        table(vports_);
        table(linetypes_);
        table(layers_);
        table(styles_);
        table(views_);
        table(ucss_);
        table(appIds_);
        table(dimStyles_);
        visit(blocks_.handle, Holder::Other, [] { return std::string("表 BLOCK_RECORD"); });
        for (const auto& b : blocks_)
            visit(b->recordHandle, Holder::Other, [&] { return "BLOCK_RECORD“" + b->name.str() + "”"; });
        std::function<void(Entity&)> entity = [&](Entity& e) {
            visit(e.handle, Holder::Entity, [&] { return std::string(e.dxfType()); });
            if (e.type() == EntityType::Polyline) {
                auto& p = static_cast<Polyline&>(e);
                for (PolyVertex& v : p.vertices) visit(v.handle, Holder::Other, [] { return std::string("VERTEX"); });
                visit(p.seqendHandle, Holder::Other, [] { return std::string("SEQEND"); });
            } else if (e.type() == EntityType::Insert) {
                auto& ins = static_cast<Insert&>(e);
                for (auto& a : ins.attribs) entity(*a);
                visit(ins.seqendHandle, Holder::Other, [] { return std::string("SEQEND"); });
            } else if (e.type() == EntityType::Other) {
                for (auto& f : static_cast<RawEntity&>(e).followers) entity(*f);
            }
        };
        for (const auto& b : blocks_) {
            visit(b->blockHandle, Holder::Other, [&] { return "BLOCK“" + b->name.str() + "”"; });
            for (auto& e : b->entities) entity(*e);
            visit(b->endHandle, Holder::Other, [&] { return "ENDBLK“" + b->name.str() + "”"; });
        }
        for (auto* l : {&model_, &paper_})
            for (auto& e : l->items_) entity(*e);
        for (DxfObject& o : objects_) visit(o.handle, Holder::Object, [&] { return o.type; });
        for (auto& g : groups_) visit(g->handle, Holder::Object, [&] { return "GROUP“" + g->name.str() + "”"; });
        for (auto& d : imageDefs_) visit(d->handle, Holder::Object, [] { return std::string("IMAGEDEF"); });
    };

    HandleClaims claims(seed_);
    std::unordered_map<Handle, int> holders;  // handles held twice: holders so far
    struct Moved {
        Renumbering r;
        Holder kind;
    };
    std::vector<Moved> moved;
    walk([&](Handle& h, Holder kind, const auto& describe) {
        if (h == 0 || claims.claim(h)) return;
        int& n = holders[h];
        n = std::max(n, 1) + 1;
        Renumbering r;
        r.from = h;
        r.to = newHandle();
        r.occurrence = n;
        r.what = describe();
        h = r.to;
        moved.push_back({std::move(r), kind});
    });
    if (moved.empty()) return;
    objectIndexSize_ = static_cast<std::size_t>(-1);
    for (Moved& m : moved) {
        Holder keeper = Holder::Other;
        walk([&](Handle& h, Holder kind, const auto& describe) {
            if (h != m.r.from || !m.r.holder.empty()) return;
            m.r.holder = describe();
            keeper = kind;
        });
        carryReferences(m.r, m.kind == Holder::Entity && keeper != Holder::Entity,
                        m.kind == Holder::Object && keeper != Holder::Object);
        repairs.renumbered.push_back(m.r);
    }
    if (const DxfObject* root = object(rootDictionary); !root || root->type != "DICTIONARY")
        for (const DxfObject& o : objects_)
            if (o.type == "DICTIONARY") {
                rootDictionary = o.handle;
                break;
            }
}

// What names a renumbered object as its own follows it: the objects it owns
// (an entity's extension dictionary, an image's reactor) and, where the
// object that kept the handle cannot be meant (an entity's handle in a sort
// table or a group, an object's in a dictionary), the references to it.
void Drawing::carryReferences(const Renumbering& r, bool entity, bool object) {
    auto owned = [&](Handle h) {
        DxfObject* o = this->object(h);
        if (!o || o->owner != r.from) return;
        o->owner = r.to;
        for (RawTag& t : o->tags)
            if (t.code == 330) retarget(t, r.from, r.to);
    };
    Entity* moved = nullptr;
    for (auto* l : {&model_, &paper_})
        for (auto& e : l->items_)
            if (e->handle == r.to) moved = e.get();
    for (const auto& b : blocks_)
        for (auto& e : b->entities)
            if (e->handle == r.to) moved = e.get();
    if (moved) {
        for (const RawTag& t : moved->appData)
            if (t.code == 360) owned(handleFromHex(t.value));
        if (moved->type() == EntityType::Image) owned(static_cast<Image*>(moved)->imageDefReactor);
    }
    if (entity) {
        for (DxfObject& o : objects_)
            if (o.type == "SORTENTSTABLE")
                for (RawTag& t : o.tags)
                    if (t.code == 331) retarget(t, r.from, r.to);
        for (auto& g : groups_)
            for (Handle& h : g->entities)
                if (h == r.from) h = r.to;
    }
    if (this->object(r.to)) {
        DxfObject& self = *this->object(r.to);
        for (const RawTag& t : self.tags)
            if (t.code == 350 || t.code == 360) owned(handleFromHex(t.value));
        if (object) {
            for (DxfObject& o : objects_)
                if (&o != &self)
                    for (RawTag& t : o.tags)
                        if (t.code == 350 || t.code == 360) retarget(t, r.from, r.to);
            auto appData = [&](RawTags& a) {
                for (RawTag& t : a)
                    if (t.code == 360) retarget(t, r.from, r.to);
            };
            for (auto* l : {&model_, &paper_})
                for (auto& e : l->items_) appData(e->appData);
            for (const auto& b : blocks_) {
                appData(b->recordAppData);
                for (auto& e : b->entities) appData(e->appData);
            }
        }
    }
}

void Drawing::fillMissingHandles() {
    auto fillTable = [&](auto& t) {
        if (!t.handle) t.handle = newHandle();
        for (const auto& r : t)
            if (!r->handle) {
                r->handle = newHandle();
                r->owner = t.handle;
            }
    };
    fillTable(vports_);
    fillTable(linetypes_);
    fillTable(layers_);
    fillTable(styles_);
    fillTable(views_);
    fillTable(ucss_);
    fillTable(appIds_);
    fillTable(dimStyles_);
    if (!blocks_.handle) blocks_.handle = newHandle();
    auto fillEntity = [&](Entity& e) {
        if (!e.handle) {
            e.handle = newHandle();
            registerHandle(e);
        }
        assignSubHandles(e);
    };
    for (const auto& b : blocks_) {
        if (!b->recordHandle) b->recordHandle = newHandle();
        if (!b->blockHandle) b->blockHandle = newHandle();
        if (!b->endHandle) b->endHandle = newHandle();
        for (auto& e : b->entities) fillEntity(*e);
    }
    for (auto* l : {&model_, &paper_})
        for (auto& e : l->items_)
            if (!e->erased()) fillEntity(*e);
    for (const auto& g : groups_)
        if (!g->handle) g->handle = newHandle();
    for (const auto& d : imageDefs_)
        if (!d->handle) d->handle = newHandle();
}

}  // namespace dravik::cad
