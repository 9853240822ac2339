// Start-up to the first painted frame and resident memory at that frame: the
// calculator (the program's own main() with the first-frame probe) against
// an empty Qt window of the same size, started in turn, ROUNDS times each
// (default 15). Prints the medians and their ratios, the resident memory
// again 0.3 s later (once what the program puts off until after its first
// frame, such as loading the TLS library, has run), and for scale the
// figures of the empty window with one label (what loading fonts costs).
//   bench_startup [ROUNDS]
// Runs on the platform QT_QPA_PLATFORM names; offscreen when unset.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Sample
{
    double frame_ms = 0;
    double resident_mib = 0;
    double settled_mib = 0;
};

std::string own_directory()
{
    std::string path(4096, '\0');
    const ssize_t len = readlink("/proc/self/exe", path.data(), path.size());
    if (len <= 0)
        return ".";
    path.resize(std::size_t(len));
    return path.substr(0, path.rfind('/'));
}

long long steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Starts program and reads the line its first-frame probe prints.
bool run_once(const std::string &program, Sample &sample)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    setenv("KESTRAND_BENCH_SPAWN_NS", std::to_string(steady_ns()).c_str(), 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }

    std::string text;
    char buf[512];
    ssize_t got = 0;
    while ((got = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, std::size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    long long frame_ns = 0;
    long long resident_kib = 0;
    const std::size_t at = text.find("first_frame_ns ");
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at, "first_frame_ns %lld resident_kib %lld", &frame_ns,
                    &resident_kib) != 2)
        return false;
    long long settled_kib = 0;
    const std::size_t later = text.find("settled_resident_kib ");
    if (later == std::string::npos ||
        std::sscanf(text.c_str() + later, "settled_resident_kib %lld", &settled_kib) != 1)
        return false;
    sample.frame_ms = frame_ns / 1e6;
    sample.resident_mib = resident_kib / 1024.0;
    sample.settled_mib = settled_kib / 1024.0;
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string dir = own_directory();
    const std::string programs[] = {dir + "/bench_start_window", dir + "/bench_start_bare",
                                    dir + "/bench_start_label"};
    constexpr std::size_t count = std::size(programs);

    // One untimed start of each fills the page cache.
    for (const std::string &program : programs) {
        Sample warm;
        if (!run_once(program, warm)) {
            std::fprintf(stderr, "bench_startup: %s did not report its first frame\n",
                         program.c_str());
            return 1;
        }
    }
    std::vector<double> ms[count], mib[count], settled[count];
    for (int i = 0; i < rounds; ++i) {
        for (std::size_t p = 0; p < count; ++p) {
            Sample s;
            if (!run_once(programs[p], s))
                return 1;
            ms[p].push_back(s.frame_ms);
            mib[p].push_back(s.resident_mib);
            settled[p].push_back(s.settled_mib);
        }
    }

    double ms_median[count], mib_median[count], settled_median[count];
    for (std::size_t p = 0; p < count; ++p) {
        ms_median[p] = median(ms[p]);
        mib_median[p] = median(mib[p]);
        settled_median[p] = median(settled[p]);
    }
    std::printf("platform %s, %d starts of each, in turn; medians\n",
                std::getenv("QT_QPA_PLATFORM"), rounds);
    std::printf("%-38s %11s %11s %8s %13s\n", "", "calculator", "bare window", "ratio",
                "+ one label");
    std::printf("%-38s %11.1f %11.1f %7.2fx %13.1f\n", "process start to first frame (ms)",
                ms_median[0], ms_median[1], ms_median[0] / ms_median[1], ms_median[2]);
    std::printf("%-38s %11.1f %11.1f %7.2fx %13.1f\n", "resident memory at first frame (MiB)",
                mib_median[0], mib_median[1], mib_median[0] / mib_median[1], mib_median[2]);
    std::printf("%-38s %11.1f %11.1f %7.2fx %13.1f\n", "resident memory 0.3 s later (MiB)",
                settled_median[0], settled_median[1], settled_median[0] / settled_median[1],
                settled_median[2]);
    return 0;
}
