// Builds an atlas with the installed library and saves it:
//   maker <configFile> <padding> <baseName> [raw]
// The failure's message on standard error, status 1; status 3 when a set
// lacks its font's facts.
#include <glyphkiln/glyphkiln.hpp>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) return 2;
    try {
        const glyphkiln::Atlas atlas =
            glyphkiln::buildAtlas(glyphkiln::loadConfiguration(argv[1]), static_cast<std::uint32_t>(std::stoul(argv[2])));
        const bool raw = argc == 5 && std::string(argv[4]) == "raw";
        glyphkiln::saveAtlas(atlas, argv[3], raw ? glyphkiln::Format::Raw : glyphkiln::Format::Container);
        std::cout << atlas.image.width << "x" << atlas.image.height << ", " << atlas.sets.size() << " sets\n";
        for (const glyphkiln::GlyphSet& set : atlas.sets) {
            if (!set.facts.known) return 3;
            std::cout << set.name << ": line height " << set.facts.metrics.lineHeight << "\n";
        }
    } catch (const glyphkiln::Error& e) {
        std::cerr << e.message() << "\n";
        return 1;
    }
    return 0;
}
