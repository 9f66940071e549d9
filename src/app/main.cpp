// glyphkiln: rasterises the fonts a configuration file names into one
// greyscale texture atlas and writes it with its glyph table.
#include "platform/console.hpp"
#include "app/run.hpp"
#include "platform/signals.hpp"

int main(int argc, char** argv) {
    platform::installSignalHandling();
    return runGlyphkiln(argc - 1, argv + 1, console::standardConsole());
}
