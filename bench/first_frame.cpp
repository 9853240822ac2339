// Linked into a program whose start-up bench_startup measures: at the first
// frame of the program's first window it prints the time since the
// benchmark started the process and the resident memory (on Windows the
// working set) then; 300 ms later the resident memory again, and ends the
// process. Armed only when KESTRAND_BENCH_SPAWN_NS is set.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h> // needs windows.h first
#endif

namespace {

long long steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long long resident_kib()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<long long>(counters.WorkingSetSize / 1024);
#else
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kib = std::atoll(line + 6);
            break;
        }
    }
    std::fclose(status);
    return kib;
#endif
}

class FirstFrame : public QObject
{
public:
    FirstFrame(long long spawned_ns, QObject *parent)
        : QObject(parent)
        , m_spawned_ns(spawned_ns)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The first widget painted belongs to the first frame: the rest of
        // the window and the flush to the screen follow in the same pass,
        // before this event is handled. High priority puts it ahead of work
        // the program queued for after its first frame. (A window covered by
        // its children gets no paint event of its own.)
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_seen = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }

    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        report();
        return true;
    }

private:
    void report()
    {
        const long long frame_ns = steady_ns() - m_spawned_ns;
        std::printf("first_frame_ns %lld resident_kib %lld\n", frame_ns, resident_kib());
        std::fflush(stdout);
        // Work the program put off until after its first frame counts too,
        // once it has had time to run.
        QTimer::singleShot(settle_ms, this, [] {
            std::printf("settled_resident_kib %lld\n", resident_kib());
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

    static constexpr int settle_ms = 300;
    long long m_spawned_ns;
    bool m_seen = false;
};

void arm()
{
    const QByteArray spawned = qgetenv("KESTRAND_BENCH_SPAWN_NS");
    if (spawned.isEmpty())
        return;
    QCoreApplication::instance()->installEventFilter(
        new FirstFrame(spawned.toLongLong(), QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)
