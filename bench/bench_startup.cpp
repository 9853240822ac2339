// Start-up to the first painted frame and resident memory at that frame: the
// calculator (the program's own main() with the first-frame probe) against
// an empty Qt window of the same size, started in turn, ROUNDS times each
// (default 15). Prints the medians and their ratios, the resident memory
// again 0.3 s later (once what the program puts off until after its first
// frame, such as loading the TLS library, has run), and for scale the
// figures of the empty window with one label (what loading fonts costs).
//   bench_startup [ROUNDS]
// Runs on the platform QT_QPA_PLATFORM names; offscreen when unset.

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Sample
{
    double frame_ms = 0;
    double resident_mib = 0;
    double settled_mib = 0;
};

long long steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Starts program and reads the lines its first-frame probe prints.
bool run_once(const QString &program, Sample &sample)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    qputenv("KESTRAND_BENCH_SPAWN_NS", QByteArray::number(steady_ns()));
    process.start(program, {});
    if (!process.waitForFinished(60'000))
        return false;
    const std::string text = process.readAllStandardOutput().toStdString();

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
    const QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString dir = QCoreApplication::applicationDirPath();
    const QString programs[] = {dir + QStringLiteral("/bench_start_window"),
                                dir + QStringLiteral("/bench_start_bare"),
                                dir + QStringLiteral("/bench_start_label")};
    constexpr std::size_t count = std::size(programs);

    // One untimed start of each fills the page cache.
    for (const QString &program : programs) {
        Sample warm;
        if (!run_once(program, warm)) {
            std::fprintf(stderr, "bench_startup: %s did not report its first frame\n",
                         qUtf8Printable(program));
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
                qgetenv("QT_QPA_PLATFORM").constData(), rounds);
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
