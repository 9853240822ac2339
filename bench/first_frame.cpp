// Linked into a program whose start-up bench_startup measures: at the first
// frame of the program's first window it prints the time since the
// benchmark started the process, the resident memory (on Windows the
// working set) and the number of threads; 1 s and 3 s later the memory and
// threads again (once what the program puts off until after its first frame
// has run, as a user looking at the window would find them), and ends the
// process (at once with KESTRAND_BENCH_EXIT_AT_FIRST_FRAME set, for a
// profiler). Armed only when KESTRAND_BENCH_SPAWN_NS is set.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>    // needs windows.h first
#include <tlhelp32.h> // needs windows.h first
#else
#include <dirent.h>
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

long long thread_count()
{
#ifdef _WIN32
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    const DWORD self = GetCurrentProcessId();
    long long count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == self;
    CloseHandle(snapshot);
    return count;
#else
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    long long count = 0;
    while (const dirent *entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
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
        std::printf("first_frame_ns %lld resident_kib %lld threads %lld\n", frame_ns,
                    resident_kib(), thread_count());
        std::fflush(stdout);
        // For a profiler: start-up up to the first frame alone.
        if (qEnvironmentVariableIsSet("KESTRAND_BENCH_EXIT_AT_FIRST_FRAME"))
            std::_Exit(0);
        // Work the program put off until after its first frame counts too,
        // once it has had time to run.
        QTimer::singleShot(1000, this, [] {
            std::printf("after_1s resident_kib %lld threads %lld\n", resident_kib(),
                        thread_count());
            std::fflush(stdout);
        });
        QTimer::singleShot(3000, this, [] {
            std::printf("after_3s resident_kib %lld threads %lld\n", resident_kib(),
                        thread_count());
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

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
