#include "library/json_value.hpp"

#include <limits>
#include <set>
#include <stdexcept>

const JsonValue* JsonValue::find(const std::string& key) const {
    // A linear search in text order; parseObject refuses repeated keys, so at most one member
    // matches.
    for (const auto& member : members) {
        if (member.first == key) return &member.second;
    }
    return nullptr;
}

namespace {

// parseValue gets depth 0 at the root and depth+1 inside each object or array, so a value under 64
// arrays is read and one under 65 fails.
constexpr int kMaxDepth = 64;

class Parser {
public:
    explicit Parser(const std::string& text) : text(text) {}

    JsonValue document() {
        skipBlanks();
        JsonValue value = parseValue(0);
        skipBlanks();
        if (at < text.size()) fail("more after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("JSON offset " + std::to_string(at) + ": " + what);
    }

    // Only space, tab, line feed and carriage return count as blanks.
    void skipBlanks() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    }

    void expect(char c) {
        // Blanks are skipped first, so a key may be followed by spaces before its ':'.
        skipBlanks();
        if (at >= text.size() || text[at] != c) fail(std::string("expected '") + c + "'");
        ++at;
    }

    JsonValue parseValue(int depth) {
        if (depth > kMaxDepth) fail("nested deeper than " + std::to_string(kMaxDepth));
        skipBlanks();
        if (at >= text.size()) fail("the text ends where a value should be");
        const char c = text[at];
        if (c == '{') return parseObject(depth);
        if (c == '[') return parseArray(depth);
        JsonValue value;
        value.offset = at;
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            value.text = parseString();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = JsonValue::Kind::Integer;
            value.integer = parseInteger();
        } else {
            fail("expected an object, an array, a string or an integer");
        }
        return value;
    }

    JsonValue parseObject(int depth) {
        JsonValue value;
        value.kind = JsonValue::Kind::Object;
        // Records the position of the '{' and steps past it in one move.
        value.offset = at++;
        skipBlanks();
        if (at < text.size() && text[at] == '}') {
            ++at;
            return value;
        }
        std::set<std::string> keys;
        for (;;) {
            skipBlanks();
            if (at >= text.size() || text[at] != '"') fail("expected a key in quotes");
            const std::size_t keyOffset = at;
            std::string key = parseString();
            if (!keys.insert(key).second) {
                // The cursor moves back to the repeated key's opening quote, so the error offset
                // points at that key rather than past it.
                at = keyOffset;
                fail("the key \"" + key + "\" again");
            }
            expect(':');
            // members keeps keys in text order; the set exists only for the duplicate check.
            value.members.emplace_back(std::move(key), parseValue(depth + 1));
            skipBlanks();
            // After a comma the loop demands another key, so a trailing comma as in {"a":1,} fails
            // at the '}' with "expected a key in quotes".
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == '}') {
                ++at;
                return value;
            }
            fail("expected ',' or '}'");
        }
    }

    JsonValue parseArray(int depth) {
        JsonValue value;
        value.kind = JsonValue::Kind::Array;
        value.offset = at++;
        skipBlanks();
        if (at < text.size() && text[at] == ']') {
            ++at;
            return value;
        }
        for (;;) {
            value.items.push_back(parseValue(depth + 1));
            skipBlanks();
            // After a comma another value is parsed, so [1,] fails in parseValue at the ']'.
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == ']') {
                ++at;
                return value;
            }
            fail("expected ',' or ']'");
        }
    }

    int hexDigit(char c) const {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::string parseString() {
        ++at;  // the opening quote
        std::string out;
        for (;;) {
            if (at >= text.size()) fail("the text ends inside a string");
            const auto c = static_cast<unsigned char>(text[at]);
            if (c == '"') {
                ++at;
                return out;
            }
            // Bytes below 0x20 must come escaped; every other byte except the quote and the
            // backslash is copied as it is.
            if (c < 0x20) fail("a control character inside a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                ++at;
                continue;
            }
            if (at + 1 >= text.size()) fail("the text ends inside a string");
            const char escape = text[at + 1];
            // simple and bytes line up position by position: the escape letter at index i gives
            // bytes[i], e.g. 'n' at index 5 gives the line feed.
            const std::string simple = "\"\\/bfnrt", bytes = "\"\\/\b\f\n\r\t";
            const std::size_t found = simple.find(escape);
            if (found != std::string::npos) {
                out += bytes[found];
                at += 2;
                continue;
            }
            if (escape != 'u') fail("an unknown escape");
            unsigned code = 0;
            for (std::size_t k = 2; k < 6; ++k) {
                // The four digits are read at at+2 to at+5, after the backslash and the u; a text
                // that ends before them counts as a bad digit.
                const int digit = at + k < text.size() ? hexDigit(text[at + k]) : -1;
                if (digit < 0) fail("a \\u escape without four hexadecimal digits");
                code = code * 16 + static_cast<unsigned>(digit);
            }
            if (code > 0xFF) fail("a \\u escape above \\u00ff, which the export never writes");
            out += static_cast<char>(code);
            at += 6;
        }
    }

    std::int64_t parseInteger() {
        const std::size_t start = at;
        const bool negative = text[at] == '-';
        if (negative) ++at;
        if (at >= text.size() || text[at] < '0' || text[at] > '9') fail("expected a digit");
        // A 0 followed by another digit, as in 012 or -012, is refused; a lone 0 or -0 passes.
        if (text[at] == '0' && at + 1 < text.size() && text[at + 1] >= '0' && text[at + 1] <= '9') {
            fail("a number with a leading zero");
        }
        std::uint64_t magnitude = 0;
        // The negative limit is one larger, 2^63, so -9223372036854775808 can be read.
        const std::uint64_t limit = negative ? std::uint64_t{std::numeric_limits<std::int64_t>::max()} + 1
                                             : std::uint64_t{std::numeric_limits<std::int64_t>::max()};
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            const auto digit = static_cast<std::uint64_t>(text[at] - '0');
            // Tests that magnitude*10+digit stays within limit without overflowing: for a positive
            // number, 922337203685477580 then digit 7 passes, while digit 8 fails because
            // (limit-8)/10 is 922337203685477579.
            if (magnitude > (limit - digit) / 10) {
                // The error offset is moved back to the number's first byte.
                at = start;
                fail("an integer beyond 64 bits");
            }
            magnitude = magnitude * 10 + digit;
            ++at;
        }
        // Only the byte after the digits is inspected, so 1.5 or 2e3 fails here, once the digits
        // are read.
        if (at < text.size() && (text[at] == '.' || text[at] == 'e' || text[at] == 'E')) {
            fail("a number that is not an integer");
        }
        if (!negative) return static_cast<std::int64_t>(magnitude);
        // 2^63 can not be negated inside int64_t, so that one magnitude maps straight to the
        // minimum.
        return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }

    // A reference to the caller's text, which parseJson keeps alive for the whole parse.
    const std::string& text;
    std::size_t at = 0;
};

}  // namespace

JsonValue parseJson(const std::string& text) { return Parser(text).document(); }
