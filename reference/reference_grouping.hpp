// The grouping of placements into sets by a plain exchange, set after set:
// the definition of the glyph order of both descriptor forms, which the
// program's tableFromPlacements (output/atlas_table.hpp) is checked
// against. Each pass runs over the rest of the array, so many sets over a
// long array take quadratic time.
#pragma once

#include <algorithm>
#include <vector>

// Moves every element in [first, last) for which `belongs` holds to the
// front of the range by exchanging the first one that does not belong with
// the last one that does, and so on inward. Returns the end of that run.
//
// This exchange makes the glyph order of both descriptor forms: each set's
// glyphs are listed in the order it leaves them, which is no sort and no
// stable partition, but the order every stored file has always had and the
// files are compared with byte for byte.
template <typename Iterator, typename Predicate>
Iterator groupPlacements(Iterator first, Iterator last, Predicate belongs) {
    for (;;) {
        while (first != last && belongs(*first)) ++first;
        if (first == last) return first;
        do {
            --last;
            if (first == last) return first;
        } while (!belongs(*last));
        std::iter_swap(first, last);
        ++first;
    }
}

// The runs of `sets` in order, each pass of groupPlacements from the end of
// the run before, over a copy of `elements`; `setOf` gives an element's set.
template <typename Element, typename Set, typename SetOf>
std::vector<std::vector<Element>> groupSetBySet(std::vector<Element> elements, const std::vector<Set>& sets,
                                                SetOf setOf) {
    std::vector<std::vector<Element>> runs;
    auto start = elements.begin();
    for (const Set& set : sets) {
        const auto runEnd = groupPlacements(start, elements.end(),
                                            [&](const Element& e) { return setOf(e) == set; });
        runs.emplace_back(start, runEnd);
        start = runEnd;
    }
    return runs;
}
