// The grouping of placed glyphs into sets, which orders both descriptor
// forms: the program's tableFromPlacements against the plain exchange set
// by set (reference/reference_grouping.hpp) that defines the order.
//
// Sets of 95 glyphs, their placements interleaved as placement order
// interleaves the sets of a real atlas (shuffled): 12 sets (the typical
// workload), 255 (large, the most a file holds) and 2,550 (what an atlas in
// memory may hold, where the exchange's pass per set over the rest of the
// array grows with the square).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "output/atlas_table.hpp"
#include "reference_grouping.hpp"

namespace {

struct Placed {
    std::vector<std::unique_ptr<zor::GlyphSet>> owned;
    std::vector<const zor::GlyphSet*> sets;
    std::vector<zor::GlyphData> glyphs;
    std::vector<GlyphPlacement> placements;
};

Placed makePlaced(std::size_t setCount) {
    Placed placed;
    for (std::size_t s = 0; s < setCount; ++s) {
        placed.owned.push_back(std::make_unique<zor::GlyphSet>());
        placed.sets.push_back(placed.owned.back().get());
    }
    placed.glyphs.resize(setCount * 95);
    for (std::size_t i = 0; i < placed.glyphs.size(); ++i) {
        placed.placements.push_back({i, 0, &placed.glyphs[i], placed.sets[i / 95]});
    }
    std::mt19937 random(static_cast<std::uint32_t>(setCount));
    std::shuffle(placed.placements.begin(), placed.placements.end(), random);
    return placed;
}

void BM_TableFromPlacements(benchmark::State& state) {
    const Placed placed = makePlaced(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tableFromPlacements(4096, 4096, placed.placements, placed.sets));
    }
}

void BM_ExchangeSetBySet(benchmark::State& state) {
    const Placed placed = makePlaced(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            groupSetBySet(placed.placements, placed.sets, [](const GlyphPlacement& p) { return p.set; }));
    }
}

BENCHMARK(BM_TableFromPlacements)->Arg(12)->Arg(255)->Arg(2550)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExchangeSetBySet)->Arg(12)->Arg(255)->Arg(2550)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
