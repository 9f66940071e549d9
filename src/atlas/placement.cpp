#include "atlas/placement.hpp"

#include <algorithm>
#include <stdexcept>

namespace {

struct FreeRect {
    std::uint64_t x, y, width, height;
};

// The free list of the first-fit search, in creation order.
//
// A linear scan for the first rectangle that holds a glyph costs the whole
// list per glyph. Because glyphs come tallest first, a rectangle that is
// tall enough for one glyph is tall enough for every later one; so the
// rectangles are split into those tall enough for the current glyph
// (searched by width in a max tree over creation order, giving the same
// first fit in logarithmic time) and lower bottom pieces, which wait in a
// heap by height until the glyphs get down to their height. Used
// rectangles leave holes that a compaction drops whenever the slots run
// out, so the tree stays about twice as large as the live list.
class FreeList {
public:
    FreeList() { rebuild(kMinimumLeaves); }

    // Appends a rectangle at the end of the creation order.
    void append(const FreeRect& rect, std::uint64_t currentHeight) {
        if (slots.size() == leaves) compact();
        const std::size_t index = slots.size();
        slots.push_back({rect, rect.height >= currentHeight ? kSearchable : kWaiting});
        if (slots[index].state == kSearchable) {
            raise(index, rect.width);
        } else {
            waiting.push_back(index);
            std::push_heap(waiting.begin(), waiting.end(), lower());
        }
    }

    // Makes every waiting rectangle at least `height` tall searchable; the
    // height never rises from one call to the next.
    void admit(std::uint64_t height) {
        while (!waiting.empty() && slots[waiting.front()].rect.height >= height) {
            const std::size_t index = waiting.front();
            std::pop_heap(waiting.begin(), waiting.end(), lower());
            waiting.pop_back();
            slots[index].state = kSearchable;
            raise(index, slots[index].rect.width);
        }
    }

    // The earliest searchable rectangle at least `width` wide, or npos.
    // Width 0 marks a slot without one: every glyph is at least 1 wide.
    std::size_t firstFit(std::uint64_t width) const {
        if (widest[1] < width) return npos;
        std::size_t node = 1;
        while (node < leaves) {
            node *= 2;
            if (widest[node] < width) ++node;
        }
        return node - leaves;
    }

    const FreeRect& operator[](std::size_t index) const { return slots[index].rect; }

    void remove(std::size_t index) {
        slots[index].state = kGone;
        std::size_t node = index + leaves;
        widest[node] = 0;
        for (node /= 2; node >= 1; node /= 2) {
            const std::uint64_t w = std::max(widest[2 * node], widest[2 * node + 1]);
            if (widest[node] == w) break;
            widest[node] = w;
        }
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    enum State : std::uint8_t { kGone, kWaiting, kSearchable };
    struct Slot {
        FreeRect rect;
        State state;
    };
    static constexpr std::size_t kMinimumLeaves = 64;

    void raise(std::size_t index, std::uint64_t width) {
        std::size_t node = index + leaves;
        widest[node] = width;
        for (node /= 2; node >= 1 && widest[node] < width; node /= 2) widest[node] = width;
    }

    // Drops the used rectangles, keeping the order of the others, and
    // leaves room for as many again.
    void compact() {
        std::size_t live = 0;
        for (const Slot& slot : slots) {
            if (slot.state != kGone) slots[live++] = slot;
        }
        slots.resize(live);
        std::size_t size = kMinimumLeaves;
        while (size < 2 * live) size *= 2;
        rebuild(size);
    }

    void rebuild(std::size_t leafCount) {
        leaves = leafCount;
        widest.assign(2 * leaves, 0);
        waiting.clear();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].state == kSearchable) widest[leaves + i] = slots[i].rect.width;
            if (slots[i].state == kWaiting) waiting.push_back(i);
        }
        for (std::size_t node = leaves; node-- > 1;) {
            widest[node] = std::max(widest[2 * node], widest[2 * node + 1]);
        }
        std::make_heap(waiting.begin(), waiting.end(), lower());
    }

    struct Lower {
        const std::vector<Slot>* slots;
        bool operator()(std::size_t a, std::size_t b) const {
            return (*slots)[a].rect.height < (*slots)[b].rect.height;
        }
    };
    Lower lower() const { return Lower{&slots}; }

    std::size_t leaves = 0;
    std::vector<Slot> slots;            // creation order; used ones stay until a compaction
    std::vector<std::uint64_t> widest;  // max tree over the slots; leaves from `leaves` on
    std::vector<std::size_t> waiting;   // max heap of slots lower than the current glyph
};

// Places one glyph of at least 1x1 pixels, taking the first fit of `list`
// or opening a new row.
AtlasPosition placeOne(FreeList& list, std::uint64_t wp, std::uint64_t hp, std::uint32_t padding,
                       Packing& packing) {
    list.admit(hp);
    const std::size_t fit = list.firstFit(wp);
    if (fit == FreeList::npos) {
        const AtlasPosition position{0, packing.height};
        if (wp < packing.width) list.append({wp, packing.height, packing.width - wp, hp}, hp);
        packing.height += hp;
        return position;
    }
    const FreeRect f = list[fit];
    list.remove(fit);
    if (f.width - wp > padding) list.append({f.x + wp, f.y, f.width - wp, hp}, hp);
    if (f.height - hp > padding) list.append({f.x, f.y + hp, f.width, f.height - hp}, hp);
    return {f.x, f.y};
}

}  // namespace

Packing placeGlyphs(const std::vector<GlyphSize>& sorted, std::uint32_t padding,
                    std::uint64_t width) {
    // The index relies on the tallest-first walk: a rectangle tall enough
    // for one glyph is then tall enough for every later one.
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i - 1].height > sorted[i].height) {
            throw std::invalid_argument("placeGlyphs needs the glyphs in ascending height");
        }
    }
    Packing packing;
    packing.width = width;
    packing.positions.resize(sorted.size());
    FreeList freeList;
    for (std::size_t i = sorted.size(); i-- > 0;) {
        const GlyphSize& glyph = sorted[i];
        if (glyph.width == 0 || glyph.height == 0) {
            packing.positions[i] = {kNotPlaced, kNotPlaced};
            continue;
        }
        const std::uint64_t wp = std::uint64_t{glyph.width} + padding;
        const std::uint64_t hp = std::uint64_t{glyph.height} + padding;
        packing.positions[i] = placeOne(freeList, wp, hp, padding, packing);
    }
    return packing;
}
