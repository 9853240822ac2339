// Start-up as a user sees it: the calculator (the program's own main() with
// the first-frame probe) against its floor, a plain window painting the
// same texts in the same faces and loading the TLS library after its first
// frame (floor_window.cpp), and for scale an empty window of the same size.
// They are started in turn, ROUNDS times each (default 15), each round
// beginning with the next of them. Prints the medians of the time from
// process start to the first frame, and of the resident memory and threads
// at that frame and 1 s and 3 s after it (once what the programs put off
// until after the first frame has run), with the calculator's ratio to the
// floor. With OTHER, a second calculator (another
// build's bench_start_window) takes its turn in each round as well and gets
// a column of its own, for a before-and-after in one session.
//   bench_startup [ROUNDS [OTHER]]
// Runs on the platform QT_QPA_PLATFORM names; offscreen when unset.

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// What one start measured, in the order the table prints it.
enum Figure : std::size_t { FrameMs, FrameMib, Mib1s, Mib3s, Threads1s, Threads3s, FigureCount };
using Sample = std::array<double, FigureCount>;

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

    long long frame_ns = 0, frame_kib = 0, frame_threads = 0;
    long long kib_1s = 0, threads_1s = 0, kib_3s = 0, threads_3s = 0;
    const std::size_t at = text.find("first_frame_ns ");
    const std::size_t at_1s = text.find("after_1s ");
    const std::size_t at_3s = text.find("after_3s ");
    if (at == std::string::npos || at_1s == std::string::npos || at_3s == std::string::npos ||
        std::sscanf(text.c_str() + at, "first_frame_ns %lld resident_kib %lld threads %lld",
                    &frame_ns, &frame_kib, &frame_threads) != 3 ||
        std::sscanf(text.c_str() + at_1s, "after_1s resident_kib %lld threads %lld", &kib_1s,
                    &threads_1s) != 2 ||
        std::sscanf(text.c_str() + at_3s, "after_3s resident_kib %lld threads %lld", &kib_3s,
                    &threads_3s) != 2)
        return false;
    sample[FrameMs] = frame_ns / 1e6;
    sample[FrameMib] = frame_kib / 1024.0;
    sample[Mib1s] = kib_1s / 1024.0;
    sample[Mib3s] = kib_3s / 1024.0;
    sample[Threads1s] = double(threads_1s);
    sample[Threads3s] = double(threads_3s);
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
    QStringList programs = {dir + QStringLiteral("/bench_start_window"),
                            dir + QStringLiteral("/bench_start_floor"),
                            dir + QStringLiteral("/bench_start_bare")};
    if (argc > 2)
        programs.append(QString::fromLocal8Bit(argv[2]));
    const auto count = std::size_t(programs.size());

    // One untimed start of each fills the page cache.
    for (const QString &program : programs) {
        Sample warm{};
        if (!run_once(program, warm)) {
            std::fprintf(stderr, "bench_startup: %s did not report its first frame\n",
                         qUtf8Printable(program));
            return 1;
        }
    }
    std::vector<std::array<std::vector<double>, FigureCount>> figures(count);
    // Each round starts with the next program: whichever starts a round
    // was measured a few ms slower, whatever it was.
    for (int i = 0; i < rounds; ++i) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t p = (k + std::size_t(i)) % count;
            Sample s{};
            if (!run_once(programs[p], s))
                return 1;
            for (std::size_t f = 0; f < FigureCount; ++f)
                figures[p][f].push_back(s[f]);
        }
    }

    std::printf("platform %s, %d starts of each, in turn; medians\n",
                qgetenv("QT_QPA_PLATFORM").constData(), rounds);
    std::printf("%-38s %11s %11s %8s %13s", "", "calculator", "floor", "ratio", "empty window");
    if (count > 3)
        std::printf(" %11s %8s", "other", "ratio");
    std::printf("\n");
    const char *names[FigureCount] = {"process start to first frame (ms)",
                                      "resident memory at first frame (MiB)",
                                      "resident memory 1 s later (MiB)",
                                      "resident memory 3 s later (MiB)",
                                      "threads 1 s later",
                                      "threads 3 s later"};
    for (std::size_t f = 0; f < FigureCount; ++f) {
        const double calculator = median(figures[0][f]);
        const double floor = median(figures[1][f]);
        std::printf("%-38s %11.1f %11.1f %7.3fx %13.1f", names[f], calculator, floor,
                    calculator / floor, median(figures[2][f]));
        if (count > 3) {
            const double other = median(figures[3][f]);
            std::printf(" %11.1f %7.3fx", other, other / floor);
        }
        std::printf("\n");
    }
    return 0;
}
