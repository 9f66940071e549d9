#include "output/atlas_table.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace {

TableGlyph tableGlyph(const GlyphPlacement& placement) {
    const zor::GlyphData& g = *placement.glyph;
    TableGlyph glyph;
    glyph.character = g.character;
    glyph.x = placement.x;
    glyph.y = placement.y;
    glyph.width = g.width;
    glyph.height = g.height;
    glyph.left = g.left;
    glyph.top = g.top;
    glyph.advance = g.advance;
    glyph.pixels = g.pixels.empty() ? nullptr : g.pixels.data();
    return glyph;
}

}  // namespace

// One set's pass of the exchange moves the set's m placements into the m
// slots from `start` on: its placements already there stay, and the others
// of those slots (the holes, ascending) trade places with the set's
// placements beyond them (descending), the first hole with the last one.
// So only the set's own placements and the holes are visited.
AtlasTable tableFromPlacements(std::uint64_t width, std::uint64_t height,
                               const std::vector<GlyphPlacement>& placements,
                               const std::vector<const zor::GlyphSet*>& sets) {
    const std::size_t none = sets.size();
    std::unordered_map<const zor::GlyphSet*, std::size_t> indexOf;
    for (std::size_t k = 0; k < sets.size(); ++k) indexOf.emplace(sets[k], k);

    const std::size_t count = placements.size();
    std::vector<std::size_t> owner(count, none);         // set index of each placement
    std::vector<std::vector<std::size_t>> members(sets.size());
    for (std::size_t id = 0; id < count; ++id) {
        const auto found = indexOf.find(placements[id].set);
        if (found == indexOf.end()) continue;
        owner[id] = found->second;
        members[found->second].push_back(id);
    }
    std::vector<std::size_t> slot(count);      // the placement in each slot
    std::vector<std::size_t> position(count);  // the slot of each placement
    std::iota(slot.begin(), slot.end(), std::size_t{0});
    std::iota(position.begin(), position.end(), std::size_t{0});

    AtlasTable table;
    table.width = width;
    table.height = height;
    table.sets.reserve(sets.size());
    std::size_t start = 0;
    std::vector<std::size_t> positions;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        positions.clear();
        for (std::size_t id : members[k]) positions.push_back(position[id]);
        std::sort(positions.begin(), positions.end());
        const std::size_t end = start + positions.size();
        std::size_t hole = start;
        for (auto beyond = positions.rbegin(); beyond != positions.rend() && *beyond >= end; ++beyond) {
            while (owner[slot[hole]] == k) ++hole;
            std::swap(slot[hole], slot[*beyond]);
            position[slot[hole]] = hole;
            position[slot[*beyond]] = *beyond;
            ++hole;
        }
        TableSet set;
        set.name = sets[k]->name;
        set.glyphs.reserve(positions.size());
        for (std::size_t s = start; s < end; ++s) set.glyphs.push_back(tableGlyph(placements[slot[s]]));
        table.sets.push_back(std::move(set));
        start = end;
    }
    return table;
}
