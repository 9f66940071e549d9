// librarybench: what the library's calls cost against a whole glyphkiln run,
// through the public header alone.
//
//   librarybench <glyphkiln> <runs> <padding> <typical.txt> <config>...
//
// Per configuration, the median wall and CPU time of: glyphkiln's whole run (a new
// process: reading the configuration and fonts, rendering, placing, writing
// both container files, the progress text to a file); buildAtlas in this
// process (the requests parsed beforehand); saveAtlas of that atlas
// (container form, replacing the files of the run before); and the peak
// memory of glyphkiln's run, of a process that only builds the atlas, and of
// one that builds and saves it (this program run anew with --alone). Then the typical workload's atlas built twice, one after
// the other, against once each on two threads at once (two atlases, each
// with a FreeType of its own). Runs alternate, after one warm-up each, so
// that a slow spell of the machine hits all alike.
#include <glyphkiln/glyphkiln.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double secondsOf(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// User and system time of this process so far.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

// Waits for `pid`; its resource usage. Fails unless it exited with 0.
rusage waitForChild(pid_t pid, const std::string& what) {
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) throw std::runtime_error("wait4 failed");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(what + " failed (status " + std::to_string(status) + ")");
    }
    return usage;
}



// Wall and CPU seconds of one piece of work, and for a process its peak memory.
struct Measured {
    double wall = 0, cpu = 0;
    long peakKiB = 0;
};

// glyphkiln on `config` in its folder, its output to /dev/null.
Measured runProgram(const std::string& glyphkiln, const std::string& config, const std::string& padding) {
    const double start = now();
    const std::string folder = config.substr(0, config.rfind('/'));
    const std::string name = config.substr(config.rfind('/') + 1);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = ::open("/dev/null", O_WRONLY);
        if (out < 0 || ::dup2(out, 1) < 0 || ::chdir(folder.c_str()) != 0) ::_exit(125);
        ::execl(glyphkiln.c_str(), glyphkiln.c_str(), name.c_str(), padding.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const rusage usage = waitForChild(pid, glyphkiln);
    return {now() - start, secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime), usage.ru_maxrss};
}

// The peak memory, in KiB, of this program run anew on `config` in the
// mode `mode` (runAlone), in a process of its own.
long peakOf(const std::string& mode, const std::string& config, const std::string& padding,
            const std::string& baseName) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::execl("/proc/self/exe", "librarybench", "--alone", mode.c_str(), config.c_str(), padding.c_str(),
                baseName.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return waitForChild(pid, "librarybench --alone " + mode).ru_maxrss;
}

// The child of peakOf: builds the atlas of `config`, and saves it with "save".
int runAlone(const std::string& mode, const std::string& config, const std::string& padding,
             const std::string& baseName) {
    const glyphkiln::Atlas atlas =
        glyphkiln::buildAtlas(glyphkiln::loadConfiguration(config), static_cast<std::uint32_t>(std::stoul(padding)));
    if (mode == "save") glyphkiln::saveAtlas(atlas, baseName, glyphkiln::Format::Container);
    return 0;
}

Measured timed(const std::function<void()>& work) {
    const double start = now();
    const double cpuStart = cpuSeconds();
    work();
    return {now() - start, cpuSeconds() - cpuStart};
}

double medianWall(const std::vector<Measured>& timings) {
    std::vector<double> values;
    for (const Measured& t : timings) values.push_back(t.wall);
    return median(values) * 1000;
}

double medianCpu(const std::vector<Measured>& timings) {
    std::vector<double> values;
    for (const Measured& t : timings) values.push_back(t.cpu);
    return median(values) * 1000;
}

std::string baseNameOf(const std::string& config) { return config.substr(0, config.rfind('.')); }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--alone") {
        try {
            return runAlone(argv[2], argv[3], argv[4], argv[5]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "librarybench --alone: %s\n", error.what());
            return 1;
        }
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: librarybench <glyphkiln> <runs> <padding> <typical.txt> <config>...\n");
        return 2;
    }
    try {
        char* resolved = ::realpath(argv[1], nullptr);  // the program runs in the workload's folder
        if (resolved == nullptr) throw std::runtime_error(std::string("no such program: ") + argv[1]);
        const std::string glyphkiln = resolved;
        std::free(resolved);
        const int runs = std::max(5, std::atoi(argv[2]));
        const std::string padding = argv[3];
        const std::uint32_t pad = static_cast<std::uint32_t>(std::stoul(padding));

        std::printf("%-8s %8s %8s %8s %6s %8s %9s %8s %6s %8s %9s %9s %9s\n", "workload", "kiln ms", "build ms",
                    "save ms", "ratio", "kiln cpu", "build cpu", "save cpu", "ratio", "kiln MiB", "build MiB",
                    "+save MiB", "image");
        // Peak memory first, while this process is small: a child's peak
        // counts what it shares with this process when it is forked.
        std::vector<long> kilnKiB, buildKiB, saveKiB;
        for (int i = 4; i < argc; ++i) {
            const std::string config = argv[i];
            const std::string saved = baseNameOf(config) + "Library";
            kilnKiB.push_back(runProgram(glyphkiln, config, padding).peakKiB);
            buildKiB.push_back(peakOf("build", config, padding, saved));
            saveKiB.push_back(peakOf("save", config, padding, saved));
        }
        for (int i = 4; i < argc; ++i) {
            const std::string config = argv[i];
            const std::string name = config.substr(config.rfind('/') + 1);
            const std::vector<glyphkiln::FontRequest> requests = glyphkiln::loadConfiguration(config);
            // The library saves beside the program's files, under a base name of its own.
            const std::string saved = baseNameOf(config) + "Library";
            glyphkiln::Atlas atlas;
            const auto build = [&] { atlas = glyphkiln::buildAtlas(requests, pad); };
            const auto save = [&] { glyphkiln::saveAtlas(atlas, saved, glyphkiln::Format::Container); };
            runProgram(glyphkiln, config, padding);
            build();
            save();
            std::vector<Measured> kiln, built, saves;
            for (int r = 0; r < runs; ++r) {
                kiln.push_back(runProgram(glyphkiln, config, padding));
                built.push_back(timed(build));
                saves.push_back(timed(save));
            }
            const double kilnMs = medianWall(kiln), buildMs = medianWall(built), saveMs = medianWall(saves);
            const double kilnCpu = medianCpu(kiln), buildCpu = medianCpu(built), saveCpu = medianCpu(saves);
            const std::string image = std::to_string(atlas.image.width) + "x" + std::to_string(atlas.image.height);
            const std::size_t k = static_cast<std::size_t>(i - 4);
            std::printf("%-8s %8.1f %8.1f %8.1f %6.3f %8.1f %9.1f %8.1f %6.3f %8.1f %9.1f %9.1f %9s\n",
                        name.substr(0, name.rfind('.')).c_str(), kilnMs, buildMs, saveMs, buildMs / kilnMs, kilnCpu,
                        buildCpu, saveCpu, buildCpu / kilnCpu, kilnKiB[k] / 1024.0, buildKiB[k] / 1024.0,
                        saveKiB[k] / 1024.0, image.c_str());
            std::fflush(stdout);
        }
        std::printf("(%d runs each, medians; ratios = build / kiln; cpu = user + system ms; MiB = peak resident "
                    "memory of glyphkiln's run, and of a process that only builds, or builds and saves)\n\n",
                    runs);

        const std::vector<glyphkiln::FontRequest> typical = glyphkiln::loadConfiguration(argv[4]);
        const auto buildTypical = [&] { glyphkiln::buildAtlas(typical, pad); };
        const auto oneAfterTheOther = [&] {
            buildTypical();
            buildTypical();
        };
        const auto twoThreads = [&] {
            std::thread other(buildTypical);
            buildTypical();
            other.join();
        };
        oneAfterTheOther();
        twoThreads();
        std::vector<Measured> sequential, parallel;
        for (int r = 0; r < runs; ++r) {
            sequential.push_back(timed(oneAfterTheOther));
            parallel.push_back(timed(twoThreads));
        }
        const double sequentialMs = medianWall(sequential), parallelMs = medianWall(parallel);
        std::printf("typical, two atlases: one after the other %.1f ms (cpu %.1f), on two threads at once %.1f ms "
                    "(cpu %.1f): %.2fx as fast; %u cores\n",
                    sequentialMs, medianCpu(sequential), parallelMs, medianCpu(parallel), sequentialMs / parallelMs,
                    std::thread::hardware_concurrency());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "librarybench: %s\n", error.what());
        return 1;
    }
}
