// The viewer page's own encodings: names as JSON that no byte can break out
// of, and the image as zlib in base64. The page itself runs in Chromium
// (tests/inspect/html/check_viewer.py).
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "files/deflate_base64.hpp"
#include "exports/html_viewer.hpp"

namespace {

TEST(HtmlViewerJson, EveryByteBecomesItsLatin1CodePointInAscii) {
    const struct {
        std::string bytes, json;
    } cases[] = {
        {"DejaVu SansBook16", "\"DejaVu SansBook16\""},
        {"", "\"\""},
        // Nothing that can end a script block or start a comment in it.
        {"</script><img src=x onerror=alert(1)>", "\"\\u003c/script\\u003e\\u003cimg src=x onerror=alert(1)\\u003e\""},
        {"<!--&", "\"\\u003c!--\\u0026\""},
        {"\"q\" \\ 'a'", "\"\\u0022q\\u0022 \\u005c 'a'\""},
        {std::string("a\0b\n\x7f", 5), "\"a\\u0000b\\u000a\\u007f\""},
        // Not UTF-8: each byte alone, as Latin-1.
        {"\xc3\x28 \xff \xe2\x80\xa8", "\"\\u00c3( \\u00ff \\u00e2\\u0080\\u00a8\""},
    };
    // The raw bytes are streamed after a failure so the failing case can be identified.
    for (const auto& c : cases) EXPECT_EQ(jsonLatin1(c.bytes), c.json) << c.bytes;
}

TEST(HtmlViewerImage, Base64AndDeflateRoundTrip) {
    // Takes the bytes of a std::string, so an empty string and short strings test the padding: one
    // input byte gives two characters and "==", and two bytes give three characters and "=".
    const auto text = [](const std::string& s) { return base64(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
    EXPECT_EQ(text(""), "");
    EXPECT_EQ(text("f"), "Zg==");
    EXPECT_EQ(text("fo"), "Zm8=");
    EXPECT_EQ(text("foo"), "Zm9v");
    EXPECT_EQ(text("foobar"), "Zm9vYmFy");
    // 0xfb 0xff 0xfe splits into the 6-bit groups 62, 63, 63, 62, so both of the alphabet's last
    // characters appear.
    EXPECT_EQ(base64(std::vector<std::uint8_t>{0xfb, 0xff, 0xfe}.data(), 3), "+//+");

    // 60000 bytes repeating with period 251 give zlib more than one trivial run to encode.
    std::vector<std::uint8_t> pixels(300 * 200);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    const std::string encoded = deflateBase64(pixels);
    // Undo base64, then zlib.
    std::vector<std::uint8_t> packed;
    // Bits are pushed in six at a time and a byte is emitted as soon as eight are held. For
    // "Zg==", Z=25 and g=32 give 25<<6|32 = 1632 with 12 bits, 1632>>4 = 102 ('f') is emitted, and
    // 4 bits are left over. The uint8 cast drops the high bits that were already emitted.
    std::uint32_t group = 0;
    int bits = 0;
    for (char c : encoded) {
        if (c == '=') break;
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        group = group << 6 | static_cast<std::uint32_t>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) packed.push_back(static_cast<std::uint8_t>(group >> (bits -= 8)));
    }
    // One byte more than the expected size. A stream that inflates to extra bytes either fails
    // with Z_BUF_ERROR or leaves size too large, and the comparison below then catches it.
    std::vector<std::uint8_t> back(pixels.size() + 1);
    // uncompress reads this as the capacity and overwrites it with the number of bytes it actually
    // wrote.
    uLongf size = static_cast<uLongf>(back.size());
    ASSERT_EQ(uncompress(back.data(), &size, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    back.resize(size);
    EXPECT_EQ(back, pixels);
}

// Every string field carries markup or a home-folder path, so the page must escape all of them and
// drop the folders.
TEST(HtmlViewerPage, HoldsTheDataBlocksAndNothingFromTheAtlasAsMarkup) {
    glyphkiln::Atlas atlas;
    atlas.descriptorFile = "/home/someone/assets/<b>fonts.ovx";
    atlas.imageFile = "/home/someone/assets/x.ovx";
    atlas.namedImageFile = "\"><script>alert(1)</script>.ovx";
    atlas.image.width = 2;
    atlas.image.height = 1;
    atlas.image.pixels = {0, 255};
    glyphkiln::GlyphSet set;
    set.name = "</script>";
    glyphkiln::Glyph g;
    g.character = '<';
    g.x = 1, g.width = 1, g.height = 1, g.top = 1, g.advance = 2;
    set.glyphs.push_back(g);
    atlas.sets.push_back(set);
    const std::string page = htmlViewerPage(atlas);

    // The page allows no sources by default, images only from data: and blob:, and one style
    // pinned by its hash.
    EXPECT_NE(page.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data: "
                        "blob:; style-src 'sha256-"),
              std::string::npos);
    const std::string data = "<script type=\"application/json\" id=\"atlas-data\">";
    const std::size_t start = page.find(data);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = page.find("</script>", start);
    // The descriptor keeps only its file name, and the image entry comes from namedImageFile
    // rather than imageFile. The glyph is flattened to numbers, with '<' first as 60.
    EXPECT_EQ(page.substr(start + data.size(), end - start - data.size()),
              "{\"descriptor\":\"\\u003cb\\u003efonts.ovx\",\"image\":\"\\u0022\\u003e\\u003cscript\\u003ealert(1)"
              "\\u003c/script\\u003e.ovx\",\"format\":\"ovx\",\"width\":2,\"height\":1,\"padding\":0,"
              "\"sets\":[{\"name\":\"\\u003c/script\\u003e\",\"glyphs\":[60,1,0,1,1,0,1,2]}]}");
    // The folders of the machine that made the page stay out of it.
    EXPECT_EQ(page.find("someone"), std::string::npos);
    // "alert" occurs exactly once, inside the escaped image name in the JSON block, so no copy of
    // it reaches the page as markup.
    EXPECT_EQ(page.find("alert"), page.rfind("alert"));

    // A set whose facts are known carries its metrics, kerning and missing characters.
    glyphkiln::Atlas withFacts = atlas;
    // Changing withFacts leaves atlas untouched, so the first page shows what a set looks like
    // when its facts are not known.
    glyphkiln::FontFacts& facts = withFacts.sets[0].facts;
    facts.known = true;
    facts.metrics = {12, -3, 15};
    facts.kerning = {{'<', '<', -2}, {'<', 'A', 1}};
    facts.missing = {'<'};
    EXPECT_NE(htmlViewerPage(withFacts).find("\"glyphs\":[60,1,0,1,1,0,1,2],\"facts\":{\"metrics\":[12,-3,15],"
                                               "\"kerning\":[60,60,-2,60,65,1],\"missing\":[60]}}]}"),
              std::string::npos);
}

}  // namespace
