// Handle -> entity lookup of the drawing: an open-addressing hash table
// (linear probing), one array and no allocation per entry, since a
// drawing holds a hundred thousand entities and more.
#pragma once

#include <cstdint>
#include <vector>

#include "cad/types.h"

namespace dravik::cad {

class Entity;

class HandleMap {
public:
    Entity* get(Handle h) const {
        if (slots_.empty() || h == 0) return nullptr;
        for (std::size_t i = index(h);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.key == h) return s.value;
            if (s.key == 0) return nullptr;
        }
    }
    bool contains(Handle h) const { return get(h) != nullptr; }
    void set(Handle h, Entity* e) {
        if (h == 0) return;
        if ((used_ + 1) * 4 > slots_.size() * 3) grow(slots_.empty() ? 64 : slots_.size() * 2);
        std::size_t tomb = SIZE_MAX;
        for (std::size_t i = index(h);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.key == h) {
                s.value = e;
                return;
            }
            if (s.key == kTomb && tomb == SIZE_MAX) tomb = i;
            if (s.key == 0) {
                Slot& dst = tomb != SIZE_MAX ? slots_[tomb] : s;
                if (tomb == SIZE_MAX) ++used_;
                dst = {h, e};
                return;
            }
        }
    }
    void erase(Handle h) {
        if (slots_.empty() || h == 0) return;
        for (std::size_t i = index(h);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.key == h) {
                s = {kTomb, nullptr};
                return;
            }
            if (s.key == 0) return;
        }
    }
    void reserve(std::size_t n) {
        std::size_t cap = 64;
        while (cap * 3 < n * 4) cap *= 2;
        if (cap > slots_.size()) grow(cap);
    }

private:
    struct Slot {
        Handle key = 0;  // 0 free, kTomb erased
        Entity* value = nullptr;
    };
    static constexpr Handle kTomb = ~Handle{0};
    std::size_t index(Handle h) const { return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> 17) & mask_; }
    void grow(std::size_t cap) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(cap, Slot{});
        mask_ = cap - 1;
        used_ = 0;
        for (const Slot& s : old)
            if (s.key != 0 && s.key != kTomb) set(s.key, s.value);
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;  // slots not free (entries and tombstones)
};

}  // namespace dravik::cad
