/*
 * Fills the font facts of a loaded atlas from a JSON export. The root's "sets" array must match
 * the atlas set for set in count and name, and a SetReader per set checks that the export's glyph
 * codes equal the atlas set's characters before reading metrics, kerning pairs and missing
 * characters. Each rejection throws with the JSON offset of the value at fault. Facts are
 * collected for all sets first and moved into the atlas at the end, so a failure in any set leaves
 * the atlas unchanged.
 */
#include "library/font_facts_from_json.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "library/json_value.hpp"
#include "support/character_text.hpp"

namespace {

using Kind = JsonValue::Kind;

[[noreturn]] void fail(const JsonValue& value, const std::string& what) {
    throw std::runtime_error("JSON offset " + std::to_string(value.offset) + ": " + what);
}

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Object: return "an object";
        case Kind::Array: return "an array";
        case Kind::String: return "a string";
        case Kind::Integer: return "an integer";
    }
    // Reached only for a kind outside the four enumerators.
    return "a value";
}

// The member `key` of `object`, which must be of `kind`.
const JsonValue& member(const JsonValue& object, const std::string& key, Kind kind, const std::string& where) {
    const JsonValue* found = object.find(key);
    if (found == nullptr) fail(object, where + " has no \"" + key + "\"");
    // The offset reported is the member's own when it has the wrong kind, the object's when the
    // member is absent.
    if (found->kind != kind) fail(*found, where + ": \"" + key + "\" is not " + kindName(kind));
    return *found;
}

std::int64_t integerIn(const JsonValue& value, std::int64_t low, std::int64_t high, const std::string& what) {
    if (value.kind != Kind::Integer) fail(value, what + " is not an integer");
    // Bounds are inclusive: integerIn(v, 0, 255, ...) accepts 0 and 255 and rejects 256.
    if (value.integer < low || value.integer > high) {
        fail(value, what + " " + std::to_string(value.integer) + " is not in " + std::to_string(low) + ".." +
                        std::to_string(high));
    }
    return value.integer;
}

std::int32_t int32(const JsonValue& object, const std::string& key, const std::string& where) {
    // The value is bounded to the int32 range first, so the cast never changes it.
    return static_cast<std::int32_t>(integerIn(member(object, key, Kind::Integer, where),
                                               std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max(), where + ": \"" + key + "\""));
}

class SetReader {
public:
    SetReader(const JsonValue& set, std::size_t index, const glyphkiln::GlyphSet& atlasSet)
        : json(set), where("set " + std::to_string(index + 1) + " (" + atlasSet.name + ")") {
        // held is the atlas set's characters; every code read from the export, in glyphs, kerning
        // or missing, must be one of them.
        for (const glyphkiln::Glyph& g : atlasSet.glyphs) held.insert(g.character);
    }

    glyphkiln::FontFacts facts() {
        // Characters are checked first, so a set whose characters differ fails on them even when
        // its facts are present.
        checkCharacters();
        // The hint about --config is given only when all three members are absent; if some are
        // present, member below fails naming the one that is missing.
        if (json.find("metrics") == nullptr && json.find("kerning") == nullptr && json.find("missing") == nullptr) {
            fail(json, where + " has no font facts: the export was made without --config");
        }
        glyphkiln::FontFacts out;
        out.known = true;
        const JsonValue& metrics = member(json, "metrics", Kind::Object, where);
        out.metrics.ascender = int32(metrics, "ascender", where + "'s metrics");
        out.metrics.descender = int32(metrics, "descender", where + "'s metrics");
        out.metrics.lineHeight = int32(metrics, "lineHeight", where + "'s metrics");
        for (const JsonValue& pair : member(json, "kerning", Kind::Array, where).items) {
            if (pair.kind != Kind::Object) fail(pair, where + ": a kerning pair is not an object");
            const glyphkiln::KerningPair kerning{character(member(pair, "first", Kind::Integer, where + "'s pair")),
                                                 character(member(pair, "second", Kind::Integer, where + "'s pair")),
                                                 int32(pair, "amount", where + "'s pair")};
            // Duplicates are found by the (first, second) pair before the amount filter, so a pair
            // repeated with amount 0 still fails.
            if (!pairs.insert({kerning.first, kerning.second}).second) {
                fail(pair, where + " kerns " + describeCharacter(kerning.first) + " and " +
                               describeCharacter(kerning.second) + " twice");
            }
            // A zero amount is dropped, so out.kerning holds only pairs with a nonzero amount.
            if (kerning.amount != 0) out.kerning.push_back(kerning);
        }
        // Pairs are unique by now, so ordering by first, then second is strict and the result does
        // not depend on the export's order.
        std::sort(out.kerning.begin(), out.kerning.end(), [](const glyphkiln::KerningPair& a, const glyphkiln::KerningPair& b) {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        });
        std::set<std::uint8_t> missing;
        for (const JsonValue& code : member(json, "missing", Kind::Array, where).items) {
            const std::uint8_t c = character(code);
            if (!missing.insert(c).second) fail(code, where + " lists the missing character " + describeCharacter(c) + " twice");
        }
        // The std::set has already sorted and deduplicated the codes, so missing comes out
        // ascending.
        out.missing.assign(missing.begin(), missing.end());
        return out;
    }

private:
    // A character code of the set.
    std::uint8_t character(const JsonValue& value) {
        // The range check comes before the cast to a byte, so 300 fails instead of wrapping to 44.
        const auto c = static_cast<std::uint8_t>(integerIn(value, 0, 255, where + ": the character code"));
        if (held.count(c) == 0) {
            fail(value, where + ": the character " + describeCharacter(c) + " is not in the atlas's set");
        }
        return c;
    }

    // The export's glyph codes are the atlas set's characters.
    void checkCharacters() {
        std::set<std::uint8_t> listed;
        // A code listed twice in glyphs is accepted, as listed is a set; only codes outside held,
        // and held codes never listed, fail.
        for (const JsonValue& glyph : member(json, "glyphs", Kind::Array, where).items) {
            if (glyph.kind != Kind::Object) fail(glyph, where + ": a glyph is not an object");
            const JsonValue& code = member(glyph, "code", Kind::Integer, where + "'s glyph");
            const auto c = static_cast<std::uint8_t>(integerIn(code, 0, 255, where + ": the glyph code"));
            if (held.count(c) == 0) {
                fail(code, where + " of the export holds the character " + describeCharacter(c) +
                               ", which the atlas's set does not");
            }
            listed.insert(c);
        }
        for (const std::uint8_t c : held) {
            if (listed.count(c) == 0) {
                fail(json, where + " of the atlas holds the character " + describeCharacter(c) +
                               ", which the export's set does not");
            }
        }
    }

    // A reference to the export's set, so the reader must not outlive it; addFactsFromJson uses
    // each reader within a single expression.
    const JsonValue& json;
    const std::string where;
    std::set<std::uint8_t> held;
    // The kerning pairs seen so far in this set, for the duplicate check.
    std::set<std::pair<std::uint8_t, std::uint8_t>> pairs;
};

}  // namespace

void addFactsFromJson(glyphkiln::Atlas& atlas, const std::string& jsonText) {
    const JsonValue root = parseJson(jsonText);
    // The member lookups below need an object at the root.
    if (root.kind != Kind::Object) fail(root, "the export is not an object");
    const JsonValue& sets = member(root, "sets", Kind::Array, "the export");
    // Sets are matched by position, so a differing count fails before any set is read.
    if (sets.items.size() != atlas.sets.size()) {
        fail(sets, "the export has " + std::to_string(sets.items.size()) + " sets, the atlas " +
                       std::to_string(atlas.sets.size()));
    }
    std::vector<glyphkiln::FontFacts> facts;
    for (std::size_t s = 0; s < atlas.sets.size(); ++s) {
        const JsonValue& set = sets.items[s];
        const std::string where = "set " + std::to_string(s + 1);
        if (set.kind != Kind::Object) fail(set, where + " is not an object");
        const std::string& name = member(set, "name", Kind::String, where).text;
        // Names are compared before SetReader runs, so a set in the wrong position fails on its
        // name rather than on its characters.
        if (name != atlas.sets[s].name) {
            fail(set, where + " of the export is " + name + ", the atlas's " + atlas.sets[s].name);
        }
        facts.push_back(SetReader(set, s, atlas.sets[s]).facts());
    }
    for (std::size_t s = 0; s < facts.size(); ++s) atlas.sets[s].facts = std::move(facts[s]);
}
