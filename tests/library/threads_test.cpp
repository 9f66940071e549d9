// Atlases built and saved on several threads at once come out as they do
// one after the other: nothing of one build reaches another. (make
// test-tsan runs these under ThreadSanitizer.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "library/library_fixture.hpp"

namespace library_test {
namespace {

using glyphkiln::Format;

// Distinct work for each thread: outline and bitmap fonts, both formats.
struct Job {
    std::vector<glyphkiln::FontRequest> requests;
    std::uint32_t padding;
    Format format;
};

std::vector<Job> jobs() {
    const std::vector<std::string> fonts = benchmarkFonts();
    return {
        {glyphkiln::parseConfiguration(typicalWorkload()), 2, Format::Container},
        {{{kKiln, nullptr, 12, ""}, {kTiny, nullptr, 9, everyByteButLineFeed()}, {fonts[1], nullptr, 40, ""}},
         1,
         Format::Raw},
        {{{fonts[2], nullptr, 11, ""}, {fonts[2], nullptr, 17, "Waves"}, {fonts[4], nullptr, 23, ""}}, 0,
         Format::Container},
        {glyphkiln::parseConfiguration(sizesOf(fonts[3], 8, 30, "")), 3, Format::Raw},
    };
}

// The two files of `job` built and saved into `folder`.
Outcome runJob(const Job& job, const std::string& folder) {
    const std::string baseName = folder + "/atlas";
    glyphkiln::saveAtlas(glyphkiln::buildAtlas(job.requests, job.padding), baseName, job.format);
    Outcome outcome;
    outcome.image = readBytes(imageName(baseName, job.format));
    outcome.descriptor = readBytes(descriptorName(baseName, job.format));
    return outcome;
}

// Runs `work(i)` for each i below `count`, each on a thread of its own, all
// at once; an exception on a thread is reported there.
void onThreads(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::vector<std::thread> threads;
    std::vector<std::string> failures(count);
    for (std::size_t i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            try {
                work(i);
            } catch (const std::exception& error) {
                failures[i] = error.what();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(failures[i], "") << "thread " << i;
}

TEST(LibraryThreads, DifferentAtlasesAtOnceAsOneAfterTheOther) {
    const std::vector<Job> all = jobs();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each job writes into a folder of its own, which the descriptor names.
        std::vector<ScratchDir> dirs(all.size());
        std::vector<Outcome> alone;
        for (std::size_t i = 0; i < all.size(); ++i) {
            alone.push_back(runJob(all[i], dirs[i].path().string()));
            removeOutputs(dirs[i] / "atlas", all[i].format);
        }
        std::vector<Outcome> together(all.size());
        onThreads(all.size(), [&](std::size_t i) { together[i] = runJob(all[i], dirs[i].path().string()); });
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_TRUE(together[i].image == alone[i].image) << "job " << i;
            EXPECT_TRUE(together[i].descriptor == alone[i].descriptor) << "job " << i;
            EXPECT_EQ(dirs[i].entries().size(), 2u) << "job " << i;
        }
    }
}

// Saves into one folder take turns: whatever their order, the two files
// at the end are one atlas's, whole, and no temporary is left.
TEST(LibraryThreads, SavesIntoOneFolderLeaveOneAtlasWhole) {
    const std::vector<Job> all = jobs();
    const glyphkiln::Atlas first = glyphkiln::buildAtlas(all[1].requests, 1);
    const glyphkiln::Atlas second = glyphkiln::buildAtlas(all[2].requests, 1);
    const ScratchDir dir;
    const std::string baseName = dir / "atlas";
    std::vector<Outcome> each;
    for (const glyphkiln::Atlas* atlas : {&first, &second}) {
        glyphkiln::saveAtlas(*atlas, baseName, Format::Container);
        each.push_back({"", readBytes(imageName(baseName, Format::Container)),
                        readBytes(descriptorName(baseName, Format::Container)), {}});
    }
    onThreads(4, [&](std::size_t i) {
        for (int n = 0; n < 10; ++n) glyphkiln::saveAtlas(i % 2 ? second : first, baseName, Format::Container);
    });
    const std::string image = readBytes(imageName(baseName, Format::Container));
    const std::string descriptor = readBytes(descriptorName(baseName, Format::Container));
    const bool isFirst = image == each[0].image && descriptor == each[0].descriptor;
    const bool isSecond = image == each[1].image && descriptor == each[1].descriptor;
    EXPECT_TRUE(isFirst || isSecond);
    EXPECT_EQ(dir.entries().size(), 2u);
}

// Failures on several threads keep their own messages.
TEST(LibraryThreads, FailuresAtOnceKeepTheirMessages) {
    onThreads(4, [](std::size_t i) {
        const std::string missing = "missing" + std::to_string(i) + ".ttf";
        for (int n = 0; n < 20; ++n) {
            try {
                glyphkiln::buildAtlas({{kTiny, nullptr, 8 + static_cast<std::uint32_t>(i), "A"}, {missing, nullptr, 12, ""}}, 1);
                ADD_FAILURE() << "built";
            } catch (const glyphkiln::Error& error) {
                EXPECT_EQ(error.message(), "FT_New_Face failed for " + missing + ", size 12");
            }
        }
    });
}

}  // namespace
}  // namespace library_test
