// glyphkiln-inspect: checks an atlas with the reader, reports on it, and
// turns it into pictures, JSON or BMFont files. Exit status 0 when the
// files are valid and every requested output was written, 1 otherwise.
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

#include "exports/bmfont.hpp"
#include "exports/html_viewer.hpp"
#include "exports/json_table.hpp"
#include "exports/previews.hpp"
#include "files/png_file.hpp"
#include "files/run_outputs.hpp"
#include "files/write_failure_text.hpp"
#include "glyphkiln/glyphkiln.hpp"
#include "library/font_facts_from_configuration.hpp"
#include "platform/signals.hpp"
#include "platform/write_failure.hpp"
#include "summary.hpp"

namespace {

const char kUsage[] =
    "Usage: glyphkiln-inspect DESCRIPTOR [--image FILE] [--config FILE] [--json] [--bmfont DIR]\n"
    "                         [--html FILE] [--png FILE [--boxes | --render TEXT --set NAME]]\n"
    "       glyphkiln-inspect --help | --version\n"
    "Checks a glyphkiln atlas, prints a summary and writes previews or exports.\n"
    "  DESCRIPTOR        an ovx glyph descriptor (fonts.ovx) or a glyph text file (fontsAscii.txt)\n"
    "  --image FILE      the atlas image, when it is not the one the descriptor names or implies\n"
    "  --config FILE     the configuration the atlas was made from: its fonts give every export\n"
    "                    the line metrics and kerning, and the summary the characters they lack\n"
    "  --json            print the glyph table as JSON instead of the summary\n"
    "  --png FILE        write the atlas as an 8-bit greyscale PNG\n"
    "  --boxes           with --png: the atlas in colour, every glyph's rectangle outlined\n"
    "  --render TEXT     with --png and --set: TEXT laid out on a baseline, coverage as grey;\n"
    "                    a newline in TEXT starts the next line; with --config kerned\n"
    "  --set NAME        the glyph set --render uses, as the summary names it\n"
    "  --bmfont DIR      write DIR/<image>.png (white, coverage as alpha) and a BMFont .fnt per set\n"
    "  --html FILE       write a self-contained HTML page showing the atlas, its glyphs and samples\n"
    "  --help            print this help and exit\n"
    "  --version         print the version and exit\n"
    "BMFont spacing is the padding the atlas was made with. lineHeight and base are the font's\n"
    "line height and ascender with --config; without it they come from the set's glyphs with\n"
    "pixels, as the atlas holds no face metrics. Kerning (HarfBuzz, whole pixels) needs --config.\n"
    "Exit status: 0 when the files are valid and every output was written, 1 otherwise.\n";

struct Options {
    std::string descriptor, image, config, png, render, set, bmfont, html;
    bool json = false, boxes = false, hasRender = false, hasSet = false;
    bool help = false, version = false;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Options parseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        // Either one answers alone, whatever else is given.
        if (arg == "--help" || arg == "--version") {
            options.help = arg == "--help";
            options.version = !options.help;
            return options;
        }
        if (arg == "--json") options.json = true;
        else if (arg == "--boxes") options.boxes = true;
        else if (arg == "--image") options.image = value();
        else if (arg == "--config") options.config = value();
        else if (arg == "--png") options.png = value();
        else if (arg == "--bmfont") options.bmfont = value();
        else if (arg == "--html") options.html = value();
        else if (arg == "--render") options.render = value(), options.hasRender = true;
        else if (arg == "--set") options.set = value(), options.hasSet = true;
        else if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option " + arg);
        else if (options.descriptor.empty()) options.descriptor = arg;
        else throw UsageError("more than one descriptor given");
    }
    if (options.descriptor.empty()) throw UsageError("no descriptor given");
    if (options.boxes && options.hasRender) throw UsageError("--boxes and --render both want the --png file");
    if ((options.boxes || options.hasRender) && options.png.empty()) {
        throw UsageError(std::string(options.boxes ? "--boxes" : "--render") + " needs --png FILE");
    }
    if (options.hasRender != options.hasSet) throw UsageError("--render and --set go together");
    return options;
}

// The --png picture, added to the run's outputs; with the sets' facts (from
// --config) a rendered text is kerned and its lines are the font's line
// height apart.
void addPicture(const glyphkiln::Atlas& atlas, const Options& options, RunOutputs& outputs) {
    if (options.png.empty()) return;
    const glyphkiln::Image& image = atlas.image;
    if (options.hasRender) {
        const glyphkiln::GlyphSet* set = atlas.findSet(options.set);
        if (set == nullptr) throw std::runtime_error("the atlas has no glyph set named " + options.set);
        const RenderedText text = renderText(*set, image, options.render);
        outputs.add(options.png, encodePng(options.png, text.image.width, text.image.height, 1, text.image.pixels),
                    ": \"" + options.render + "\" in " + set->name + ", " + std::to_string(text.image.width) +
                        "x" + std::to_string(text.image.height) + " pixels");
    } else if (options.boxes) {
        outputs.add(options.png, encodePng(options.png, image.width, image.height, 3, boxesImage(atlas)),
                    ": glyph rectangles, one colour per set");
    } else {
        outputs.add(options.png, encodePng(options.png, image.width, image.height, 1, image.pixels),
                    ": the " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                        " atlas in greyscale");
    }
}

int run(int argc, char** argv) {
    Options options;
    try {
        options = parseArguments(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "glyphkiln-inspect: " << e.what() << "\n" << kUsage;
        return 1;
    }
    if (options.help || options.version) {
        std::cout << (options.help ? kUsage : "glyphkiln-inspect " GLYPHKILN_VERSION "\n");
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    glyphkiln::Atlas atlas = options.image.empty() ? glyphkiln::loadAtlas(options.descriptor)
                                                   : glyphkiln::loadAtlas(options.descriptor, options.image);
    // Everything the fonts say is read, and the configuration checked
    // against the atlas, before anything is printed or written: what
    // glyphkiln::addFontFactsFromConfiguration does, except that FreeType
    // running out of memory where no exception can pass ends the run with
    // the line main() prints for any other std::bad_alloc.
    if (!options.config.empty()) {
        addFactsFromConfiguration(atlas, options.config, [] {
            std::cerr << "glyphkiln-inspect: " << std::bad_alloc().what() << "\n";
        });
    }
    // Every file the run reads is kept from being written over; every file
    // it writes is made in memory here and put in place together with the
    // others at the end. A refused output ends the run before the report is
    // printed.
    RunOutputs outputs;
    outputs.protect(atlas.descriptorFile, "the descriptor " + atlas.descriptorFile);
    outputs.protect(atlas.imageFile, "the atlas image " + atlas.imageFile);
    if (!options.config.empty()) {
        outputs.protect(options.config, "the configuration " + options.config);
        for (const glyphkiln::FontRequest& font : glyphkiln::loadConfiguration(options.config)) {
            outputs.protect(font.fontPath, "the font file " + font.fontPath);
        }
    }
    addPicture(atlas, options, outputs);
    if (!options.html.empty()) outputs.add(options.html, htmlViewerPage(atlas), ": the atlas viewer page");
    if (!options.bmfont.empty()) addBmfont(atlas, options.bmfont, outputs);
    outputs.refuseClashes();

    // With --json the standard output carries the JSON alone.
    std::ostream& log = options.json ? std::cerr : std::cout;
    if (options.json) writeJson(atlas, std::cout);
    else printSummary(atlas, std::cout);
    outputs.commit(log);

    std::cout.flush();
    if (!std::cout) throw std::runtime_error("writing to the standard output failed");
    return 0;
}

}  // namespace

// Every failure, running out of memory anywhere included, ends here with
// its message and status 1.
int main(int argc, char** argv) {
    platform::installSignalHandling();
    try {
        return run(argc, argv);
    } catch (const platform::WriteFailure& e) {
        std::cerr << "glyphkiln-inspect: " << writeFailureText(e) << "\n";
    } catch (const std::exception& e) {
        std::cerr << "glyphkiln-inspect: " << e.what() << "\n";
    }
    return 1;
}
