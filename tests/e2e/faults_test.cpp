// Faults from outside a run of the built program: a closed pipe on its
// standard output, a file size limit, signals at chosen moments of the
// output and while waiting for another run's lock on the folder, hard
// links refused, and concurrent runs writing the same names. Whatever
// happens, the pair of output files on disk is the old pair or the new
// pair of one run, and no temporary file is left.
//
// The moments are found with inotify: the test signals the child as soon as
// a temporary file appears (the output is being written) or the image has
// been renamed into place (the commit is half done). A signal can arrive a
// little later than that moment, so each case is tried several times and
// must have hit its moment at least once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/output_pair.hpp"
#include "e2e/run_binary.hpp"
#include "support/run_as.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"

namespace {

using support_test::readBytes;
using support_test::ScratchDir;

using e2e::hasTemporary;
using e2e::kMono;
using e2e::kSans;
using e2e::Pair;
using e2e::pairIn;
using e2e::referencePair;

// Starts glyphkiln on atlas.txt in `dir`, its standard output on `out`;
// `prepare` runs in the child before the program starts (async-signal-safe
// calls only).
pid_t start(const ScratchDir& dir, const std::string& padding, int out,
            const std::function<void()>& prepare = [] {}) {
    std::vector<std::string> all = support_test::commandLine("glyphkiln", {"atlas.txt", padding});
    std::vector<char*> argv = support_test::argvOf(all);
    const std::string workingDirectory = dir.path().string();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (::dup2(out, 1) < 0) ::_exit(support_test::kCannotRedirect);
        prepare();
        support_test::execIn(workingDirectory, GLYPHKILN_BINARY, argv);
    }
    return pid;
}

int devNull() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }

// How a child ended: the signal that ended it, or 0 with its exit status.
struct Ending {
    int signal = 0;
    int status = -1;
};

Ending waitForEnding(pid_t pid) {
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    if (WIFSIGNALED(raw)) return {WTERMSIG(raw), -1};
    return {0, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

// How `pid` ended, when it ends within `seconds`; nothing while it runs on.
std::optional<Ending> endingWithin(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int raw = 0;
        const pid_t ended = ::waitpid(pid, &raw, WNOHANG);
        if (ended < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (ended == pid) {
            if (WIFSIGNALED(raw)) return Ending{WTERMSIG(raw), -1};
            return Ending{0, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
        }
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// True when `pid` waits for a flock lock: /proc/locks lists each waiter
// after "->" as "FLOCK ADVISORY WRITE <pid> ...".
bool waitsForFolderLock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        const std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
        const auto arrow = std::find(words.begin(), words.end(), "->");
        if (words.end() - arrow > 4 && arrow[1] == "FLOCK" && arrow[4] == std::to_string(pid)) return true;
    }
    return false;
}

// Watches `dir` and sends `signal` to `pid` on the first event of `mask`
// whose name starts with `prefix`; returns whether it was sent.
bool signalOnEvent(std::uint32_t mask, const std::string& prefix, pid_t pid, int signal,
                   int inotify) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd wait{inotify, POLLIN, 0};
        if (::poll(&wait, 1, 20000) <= 0) return false;
        const ssize_t n = ::read(inotify, buffer, sizeof buffer);
        if (n <= 0) return false;
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if ((event->mask & mask) && event->len > 0 &&
                std::string(event->name).rfind(prefix, 0) == 0) {
                ::kill(pid, signal);
                return true;
            }
            p += sizeof(inotify_event) + event->len;
        }
    }
}

// Runs the child at the lowest priority, so that the test, woken by the
// event, signals it before it gets much further.
void slowChild() { ::setpriority(PRIO_PROCESS, 0, 19); }

struct SignalledRun {
    bool sent = false;  // the event came and the signal was sent
    Ending ending;
};

// Runs glyphkiln slowly on atlas.txt in `dir` and sends `signal` on the first
// event of `mask` in `dir` whose name starts with `prefix`.
SignalledRun runSignalledOn(const ScratchDir& dir, std::uint32_t mask, const std::string& prefix,
                            int signal) {
    const int inotify = ::inotify_init1(IN_CLOEXEC);
    if (inotify < 0) throw std::runtime_error("inotify_init1 failed");
    ::inotify_add_watch(inotify, dir.path().c_str(), mask);
    const int out = devNull();
    const pid_t pid = start(dir, "1", out, slowChild);
    ::close(out);
    SignalledRun run;
    run.sent = signalOnEvent(mask, prefix, pid, signal, inotify);
    ::close(inotify);
    run.ending = waitForEnding(pid);
    return run;
}

class Faults : public ::testing::Test {
protected:
    // Big enough that writing the image takes milliseconds.
    const std::string configuration = kSans + " 160\n" + kMono + " 120\n";
    const std::string oldConfiguration = kSans + " 12\n";
};

TEST_F(Faults, ClosedPipeLosesOnlyTheConsoleText) {
    const Pair expected = referencePair(configuration, "1");
    const ScratchDir dir;
    dir.write("atlas.txt", configuration);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);  // nobody will ever read: every write gets EPIPE
    const pid_t pid = start(dir, "1", ends[1]);
    ::close(ends[1]);
    const Ending ending = waitForEnding(pid);
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.status, 0);
    EXPECT_TRUE(pairIn(dir) == expected);
    EXPECT_FALSE(hasTemporary(dir));
}

// With the signal at its default action, as a shell's ulimit leaves it.
TEST_F(Faults, FileSizeLimitIsAWriteFailure) {
    const ScratchDir dir;
    dir.write("atlas.txt", oldConfiguration);
    ASSERT_EQ(e2e::runGlyphkiln(dir.path().string(), {"atlas.txt", "1"}).status, 0);
    const Pair old = pairIn(dir);
    dir.write("atlas.txt", configuration);
    const std::string out = dir / "stdout";
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = start(dir, "1", outFd, [] {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit size{65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &size);
    });
    ::close(outFd);
    const Ending ending = waitForEnding(pid);
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.status, 1);
    EXPECT_NE(readBytes(out).find("can not create atlasAtlas.ovx file because writing to it failed\n"),
              std::string::npos)
        << readBytes(out);
    EXPECT_TRUE(pairIn(dir) == old);
    EXPECT_FALSE(hasTemporary(dir));
}

// A signal that ends the run while the output is being written removes the
// temporary files and leaves the earlier output as it was; the run ends by
// that signal, as its sender asked. A signal that comes only once the commit
// has begun waits for it, and the new pair is whole.
TEST_F(Faults, EndingSignalWhileWritingLeavesNoTemporary) {
    const Pair fresh = referencePair(configuration, "1");
    int hits = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(signal);
        for (int attempt = 0; attempt < 4; ++attempt) {
            const ScratchDir dir;
            dir.write("atlas.txt", oldConfiguration);
            ASSERT_EQ(e2e::runGlyphkiln(dir.path().string(), {"atlas.txt", "1"}).status, 0);
            const Pair old = pairIn(dir);
            dir.write("atlas.txt", configuration);
            const SignalledRun run = runSignalledOn(dir, IN_CREATE, ".glyphkiln-", signal);
            const Ending& ending = run.ending;
            EXPECT_TRUE(run.sent);
            EXPECT_FALSE(hasTemporary(dir));
            const Pair onDisk = pairIn(dir);
            if (ending.signal == signal && onDisk == old) {
                ++hits;
            } else {
                EXPECT_TRUE(onDisk == fresh);
                EXPECT_TRUE(ending.signal == signal || ending.status == 0);
            }
        }
    }
    std::printf("the signal came while the output was written in %d of 24 runs\n", hits);
    EXPECT_GT(hits, 0) << "the signal never arrived while the output was written";
}

// A signal that arrives once the image has replaced its predecessor waits
// until the descriptor has replaced its own: the pair on disk is the new one.
TEST_F(Faults, SignalDuringTheCommitWaitsForTheWholePair) {
    const Pair expected = referencePair(configuration, "1");
    int hits = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const ScratchDir dir;
        dir.write("atlas.txt", oldConfiguration);
        ASSERT_EQ(e2e::runGlyphkiln(dir.path().string(), {"atlas.txt", "1"}).status, 0);
        dir.write("atlas.txt", configuration);
        const SignalledRun run = runSignalledOn(dir, IN_MOVED_TO, "atlasAtlas.ovx", SIGTERM);
        const Ending& ending = run.ending;
        EXPECT_TRUE(run.sent);
        if (ending.signal == SIGTERM) ++hits;
        EXPECT_TRUE(pairIn(dir) == expected);
        EXPECT_FALSE(hasTemporary(dir));
    }
    EXPECT_GT(hits, 0) << "the signal never arrived during the commit";
}

// Another run holds the folder's lock, so this one has written its
// temporaries and waits to put them in place: it has replaced nothing yet,
// and a signal ends it at once, by that signal, with the old pair in place
// and no temporary left. The bound is generous: it tells a run that ends
// from one that waits for the lock, it measures nothing.
TEST_F(Faults, SignalWhileWaitingForTheFolderLockEndsTheRunAtOnce) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const ScratchDir dir;
        dir.write("atlas.txt", oldConfiguration);
        ASSERT_EQ(e2e::runGlyphkiln(dir.path().string(), {"atlas.txt", "1"}).status, 0);
        const Pair old = pairIn(dir);
        dir.write("atlas.txt", configuration);

        const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(::flock(folder, LOCK_EX), 0);
        const int out = devNull();
        // With the default actions, whatever the test's starter ignores.
        const pid_t pid = start(dir, "1", out, [] {
            for (const int sent : {SIGINT, SIGTERM, SIGHUP}) ::signal(sent, SIG_DFL);
        });
        ::close(out);
        bool waiting = false;
        std::optional<Ending> early;
        for (int poll = 0; poll < 4000 && !waiting && !early; ++poll) {
            waiting = waitsForFolderLock(pid);
            if (!waiting) early = endingWithin(pid, 0.005);
        }
        std::optional<Ending> ending = early;
        if (waiting) {
            ::kill(pid, signal);
            ending = endingWithin(pid, 5.0);
        }
        ::close(folder);  // lets a run that went on waiting finish
        const Ending final = ending ? *ending : waitForEnding(pid);

        ASSERT_TRUE(waiting) << "the run never waited for the lock";
        EXPECT_TRUE(ending.has_value()) << "the run went on waiting for the lock after the signal";
        EXPECT_EQ(final.signal, signal);
        EXPECT_TRUE(pairIn(dir) == old);
        EXPECT_FALSE(hasTemporary(dir));
    }
}

// Where hard links are refused (fs.protected_hardlinks for a file of
// another user, a file system without them), the backup of the first
// output is a copy, which keeps its permission bits: a second rename that
// fails still puts the old pair back. As root, the run is nobody's, on
// root's outputs in a folder everyone may write to: the system refuses the
// link itself where fs.protected_hardlinks is 1, strace refuses it
// elsewhere and without root. strace also fails the second rename.
TEST_F(Faults, RefusedHardLinkStillPutsTheOldPairBack) {
    const std::string strace = GLYPHKILN_STRACE;
    if (strace.empty()) GTEST_SKIP() << "strace is missing (scripts/install-deps installs it)";
    const bool root = ::geteuid() == 0;
    std::string protectedLinks;
    std::ifstream("/proc/sys/fs/protected_hardlinks") >> protectedLinks;

    const std::string refuseLinks = "inject=link,linkat:error=EPERM";
    const std::string failSecondRename = "inject=rename,renameat,renameat2:error=EIO:when=2";
    struct Case {
        const char* what;
        bool renameFails;
    };
    for (const Case& c : {Case{"the second rename fails", true}, Case{"no other fault", false}}) {
        SCOPED_TRACE(c.what);
        const ScratchDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const std::string folder = dir / "out";
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        dir.write("out/atlas.txt", oldConfiguration);
        ASSERT_EQ(e2e::runGlyphkiln(folder, {"atlas.txt", "1"}).status, 0);
        const std::string image = folder + "/atlasAtlas.ovx";
        const std::string descriptor = folder + "/atlas.ovx";
        for (const std::string& output : {image, descriptor}) ASSERT_EQ(::chmod(output.c_str(), 0644), 0);
        const Pair old{support_test::readBytes(image), support_test::readBytes(descriptor)};
        dir.write("out/atlas.txt", configuration);

        // Does the system refuse nobody a link to root's file?
        const bool systemRefuses = root && protectedLinks == "1" && support_test::runAsUser(support_test::kNobody, [&] {
            const std::string probe = folder + "/probe";
            if (::link(image.c_str(), probe.c_str()) == 0) return ::unlink(probe.c_str()) == 0 ? 1 : 2;
            return errno == EPERM ? 0 : 1;
        }) == 0;
        std::printf("hard links refused by %s\n", systemRefuses ? "fs.protected_hardlinks" : "strace");

        std::vector<std::string> command{strace, "-f", "-qq", "-o", "/dev/null"};
        if (!systemRefuses) command.insert(command.end(), {"-e", refuseLinks});
        if (c.renameFails) command.insert(command.end(), {"-e", failSecondRename});
        command.insert(command.end(), {"--", GLYPHKILN_BINARY, "atlas.txt", "1"});
        std::vector<char*> argv = support_test::argvOf(command);
        // LeakSanitizer can not run in a process traced by strace; the
        // sanitizer build's other checks still do.
        const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
        const std::string withoutLeakCheck =
            (sanitizerOptions != nullptr ? std::string(sanitizerOptions) + ":" : std::string()) + "detect_leaks=0";
        const std::string outFile = dir / "stdout";
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(support_test::kCannotRedirect);
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(support_test::kNobody) != 0 ||
                         ::setuid(support_test::kNobody) != 0)) {
                ::_exit(support_test::kCannotEnterDirectory);
            }
            if (::chdir(folder.c_str()) != 0) ::_exit(support_test::kCannotEnterDirectory);
            ::setenv("ASAN_OPTIONS", withoutLeakCheck.c_str(), 1);
            ::execv(strace.c_str(), argv.data());
            ::_exit(support_test::kCannotExecute);
        }
        ::close(out);
        const Ending ending = waitForEnding(pid);
        const std::string printed = readBytes(outFile);

        EXPECT_EQ(ending.signal, 0);
        EXPECT_EQ(ending.status, c.renameFails ? 1 : 0) << printed;
        const Pair onDisk{support_test::readBytes(image), support_test::readBytes(descriptor)};
        if (c.renameFails) {
            EXPECT_TRUE(onDisk == old) << printed;
            EXPECT_NE(printed.find("can not create atlas.ovx file"), std::string::npos) << printed;
        } else {
            EXPECT_TRUE(onDisk == referencePair(configuration, "1")) << printed;
        }
        for (const std::string& output : {image, descriptor}) {
            struct stat status {};
            ASSERT_EQ(::stat(output.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0644u) << output;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            EXPECT_NE(entry.path().filename().string().rfind(".glyphkiln-", 0), 0u) << entry.path();
        }
    }
}

// Two runs writing the same names at once: one pair wins whole.
TEST_F(Faults, ConcurrentRunsLeaveOneRunsPair) {
    e2e::checkConcurrentRuns([](const ScratchDir& dir) {
        const int out = devNull();
        const pid_t a = start(dir, "0", out);
        const pid_t b = start(dir, "5", out);
        ::close(out);
        const int first = waitForEnding(a).status;
        return std::make_pair(first, waitForEnding(b).status);
    });
}

}  // namespace
