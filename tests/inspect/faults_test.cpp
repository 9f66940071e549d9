// Faults from outside a run of the built inspector writing a PNG and a
// BMFont export: a file size limit, a name in the export taken by a folder,
// a closed pipe on its standard output and signals while it writes. Every
// output on disk is then the old one or the new one, all of one run, and no
// temporary file is left.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "inspect/folder_snapshot.hpp"
#include "reader/atlas_fixture.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using inspect_test::hasTemporaryUnder;
using inspect_test::snapshot;
using inspect_test::Snapshot;
using support_test::ScratchDir;

// How a child ended: the signal that ended it, or 0 with its exit status.
struct Ending {
    int signal = 0;
    int status = -1;
    std::string err;
};

Ending waitForEnding(pid_t pid) {
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    if (WIFSIGNALED(raw)) return {WTERMSIG(raw), -1, ""};
    return {0, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ""};
}

class InspectorFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // Two atlases with the same set names, so that the new export
        // replaces every old file: the old one has fewer glyphs.
        oldDescriptor = reader_test::buildAtlas(oldAtlas, reader_test::kOutlineFont + " 40 AB\n" +
                                                              reader_test::kBitmapFont + " 12\n", false);
        descriptor = reader_test::buildAtlas(newAtlas, reader_test::kOutlineFont + " 40\n" +
                                                           reader_test::kBitmapFont + " 12\n", false);
        run(oldDescriptor, work);
        old = snapshot(work.path());
        const ScratchDir reference;
        run(descriptor, reference);
        fresh = snapshot(reference.path());
        ASSERT_NE(old, fresh);
        ASSERT_EQ(old.size(), fresh.size());  // the same names: out.png, bm, its page and two .fnt
    }

    std::vector<std::string> arguments(const std::string& atlas, const ScratchDir& into) const {
        return {atlas, "--png", into / "out.png", "--bmfont", into / "bm"};
    }

    void run(const std::string& atlas, const ScratchDir& into) const {
        const e2e::Result result = reader_test::runInspect(arguments(atlas, into));
        ASSERT_EQ(result.status, 0) << result.err;
    }

    // Starts the inspector writing the new export into `work`, standard
    // output on `out` and standard error into `errFile`; `prepare` runs in
    // the child first (async-signal-safe calls only). The signals the
    // inspector must handle start at their default actions, as a shell
    // leaves them.
    pid_t start(int out, const std::string& errFile, const std::function<void()>& prepare = [] {}) const {
        std::vector<std::string> all = support_test::commandLine("glyphkiln-inspect", arguments(descriptor, work));
        std::vector<char*> argv = support_test::argvOf(all);
        const pid_t pid = ::fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(support_test::kCannotRedirect);
            ::signal(SIGPIPE, SIG_DFL);
            ::signal(SIGXFSZ, SIG_DFL);
            prepare();
            support_test::execIn("", GLYPHKILN_INSPECT, argv);
        }
        return pid;
    }

    Ending runWith(int out, const std::function<void()>& prepare = [] {}) const {
        const ScratchDir capture;
        Ending ending = waitForEnding(start(out, capture / "stderr", prepare));
        ending.err = support_test::readBytes(capture / "stderr");
        return ending;
    }

    static int devNull() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }

    ScratchDir oldAtlas, newAtlas, work;
    std::string oldDescriptor, descriptor;
    Snapshot old, fresh;  // the export of the old and of the new atlas
};

TEST_F(InspectorFaults, FileSizeLimitIsAWriteFailureThatChangesNoOutput) {
    const int out = devNull();
    const Ending ending = runWith(out, [] {
        const rlimit size{8192, 8192};  // every PNG of the new atlas is larger
        ::setrlimit(RLIMIT_FSIZE, &size);
    });
    ::close(out);
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.status, 1);
    EXPECT_EQ(ending.err, "glyphkiln-inspect: can not write " + (work / "out.png") + ": writing to it failed\n");
    EXPECT_TRUE(snapshot(work.path()) == old);
    EXPECT_FALSE(hasTemporaryUnder(work.path()));
}

// The second .fnt can not be staged: the page and the first .fnt, already
// staged, are never put in place.
TEST_F(InspectorFaults, AnExportNameTakenByAFolderChangesNoOutput) {
    const std::string taken = work / "bm/Kiln_TestRegular12.fnt";
    ASSERT_TRUE(fs::remove(taken));
    fs::create_directory(taken);
    const Snapshot before = snapshot(work.path());
    const int out = devNull();
    const Ending ending = runWith(out);
    ::close(out);
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.status, 1);
    EXPECT_EQ(ending.err, "glyphkiln-inspect: can not write " + taken + ": it could not be opened for writing\n");
    EXPECT_TRUE(snapshot(work.path()) == before);
    EXPECT_FALSE(hasTemporaryUnder(work.path()));
}

// The summary is lost and the run says so; the files are all written.
TEST_F(InspectorFaults, ClosedPipeLosesOnlyTheConsoleText) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);  // nobody will ever read: every write gets EPIPE
    const Ending ending = runWith(ends[1]);
    ::close(ends[1]);
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.status, 1);
    EXPECT_EQ(ending.err, "glyphkiln-inspect: writing to the standard output failed\n");
    EXPECT_TRUE(snapshot(work.path()) == fresh);
    EXPECT_FALSE(hasTemporaryUnder(work.path()));
}

// A signal sent the moment the first temporary appears ends the run with
// the old export in place and no temporary; one that comes only once the
// commit has begun waits for it, and the new export is whole.
TEST_F(InspectorFaults, EndingSignalWhileWritingLeavesTheOldExportAndNoTemporary) {
    int hits = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            SCOPED_TRACE("signal " + std::to_string(signal) + ", attempt " + std::to_string(attempt));
            const int inotify = ::inotify_init1(IN_CLOEXEC);
            ASSERT_GE(inotify, 0);
            ::inotify_add_watch(inotify, work.path().c_str(), IN_CREATE);
            const ScratchDir capture;
            const int out = devNull();
            const pid_t pid = start(out, capture / "stderr", [] { ::setpriority(PRIO_PROCESS, 0, 19); });
            ::close(out);
            bool sent = false;
            alignas(inotify_event) char buffer[4096];
            while (!sent) {
                pollfd wait{inotify, POLLIN, 0};
                if (::poll(&wait, 1, 20000) <= 0) break;
                const ssize_t n = ::read(inotify, buffer, sizeof buffer);
                if (n <= 0) break;
                for (char* p = buffer; p < buffer + n && !sent;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(p);
                    if (event->len > 0 && std::string(event->name).rfind(".glyphkiln-", 0) == 0) {
                        ::kill(pid, signal);
                        sent = true;
                    }
                    p += sizeof(inotify_event) + event->len;
                }
            }
            ::close(inotify);
            const Ending ending = waitForEnding(pid);
            EXPECT_TRUE(sent);
            EXPECT_FALSE(hasTemporaryUnder(work.path()));
            const Snapshot onDisk = snapshot(work.path());
            if (ending.signal == signal && onDisk == old) {
                ++hits;
            } else {
                EXPECT_TRUE(onDisk == fresh);
                EXPECT_TRUE(ending.signal == signal || ending.status == 0);
                run(oldDescriptor, work);  // the old export again for the next attempt
            }
        }
    }
    EXPECT_GT(hits, 0);
}

}  // namespace
