/*
 * Checks the price client against local servers that answer, stall, drip, reset or flood as a test
 * tells them. The tables of answers and failures go through ask_once(), which sends one request to
 * a fresh server and hands back the values of finished(): id, symbol, price and failure. The
 * failure's kind decides whether a price came, and the price is read only then. The two parsers
 * are also called directly, without a network. Signals arrive through the event loop, so a test
 * has to wait for them. The default locale and the trusted certificates belong to the whole
 * process and outlast a single test.
 */
#include "live_data.h"
#include "mini_http_server.h"
#include "process_probe.h"
#include "quote_answer.h"
#include "quote_client.h"
#include "recorded_answers.h"
#include "test_certificate.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <memory>

#if defined(__SANITIZE_THREAD__)
// The test starts the openssl tool (and Python) with QProcess from a process
// that has threads; the child only runs exec, which ThreadSanitizer cannot
// tell, and it would stop the test.
extern "C" const char *__tsan_default_options()
{
    // ThreadSanitizer's runtime looks this function up by its plain name at start, hence the C
    // linkage.
    return "die_after_fork=0";
}
#endif

using namespace kestrand;
using namespace kestrand::test;
using namespace std::chrono_literals;

namespace {

// Whether the finished() that args holds brought a price.
bool brought_price(const QList<QVariant> &args)
{
    // Index 3 is the failure. A failed request carries a price value at index 2 as well, so that
    // value cannot tell success from failure. The list must not be empty, so callers first make
    // sure that finished() came.
    return args.at(3).value<QuoteFailure>().kind == QuoteFailure::Kind::None;
}

// Puts price_json into the answer as it stands, without quoting or checking it. A caller can so
// pass a number, null, a quoted string or an object, and the rest of the answer stays valid around
// it.
QByteArray with_price(const QByteArray &price_json)
{
    return R"({"chart":{"result":[{"meta":{"symbol":"EURUSD=X","regularMarketPrice":)" +
           price_json + "}}],\"error\":null}}";
}

// A valid answer padded with trailing blanks to size bytes.
QByteArray padded_answer(qsizetype size)
{
    // JSON allows blanks after the last brace, so the padding changes the length and not the
    // price. The size asked for must be at least the length of the answer itself.
    QByteArray body = with_price("1.5");
    body.append(size - body.size(), ' ');
    return body;
}

// Finds a header field in a raw request head. Field names ignore case, so the line's name is
// lowered before comparing; the name passed in must already be in lower case. The first match
// wins.
QByteArray head_field(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        // Only the first colon splits the line, so a value may contain colons itself. The trimming
        // below also takes off the carriage return that splitting at the newline leaves behind.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    // A missing field and an empty one both come back as an empty array.
    return {};
}

// One request for EURUSD=X to a server that acts as told (a refused one is
// closed first): the five values the client finished it with, or nothing
// when it did not finish it once, with its own id, within five seconds.
QList<QVariant> ask_once(Action action, const QByteArray &answer, std::chrono::milliseconds timeout)
{
    // An empty list stands for each way this can go wrong, from a server that does not listen to a
    // second finished(), so callers test for it before reading a value.
    MiniHttpServer server(action, answer);
    if (!server.isListening())
        return {};
    // The address is taken while the server still listens. For a refused connection the server is
    // then closed, which leaves a port that was free to use a moment ago and has no listener now.
    const QUrl base = server.url();
    if (action == Action::Refused)
        server.close();
    QuoteClient client(base);
    client.set_timeout(timeout);
    // Connected before the request is made, so that no finished() can slip by unrecorded.
    QSignalSpy spy(&client, &QuoteSource::finished);
    const quint64 id = client.request_price(QStringLiteral("EURUSD=X"));
    // The wait of 5 seconds is a limit of its own beside the client's timeout. A request with a
    // longer timeout that nothing else ends gives an empty list here, and the test fails.
    if (!QTest::qWaitFor([&spy] { return !spy.isEmpty(); }, 5000) || spy.size() != 1 ||
        spy.constFirst().at(0).toULongLong() != id)
        return {};
    return spy.takeFirst();
}

} // namespace

// Qt Test runs a slot whose name ends in _data first to fill the table, then the slot without the
// ending once for each row. init() runs before each of those runs.
class tst_QuoteClient : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void tls_backend_of_the_platform();

    void parse_answer_data();
    void parse_answer();

    void answers_data();
    void answers();

    void retry_after_data();
    void retry_after();
    void failures_data();
    void failures();

    void request_data();
    void request();

    void invalid_symbol_fails_later_data();
    void invalid_symbol_fails_later();

    void every_request_finishes_once();

    void destroying_client_aborts_hanging_requests();

    void destroying_client_with_a_failure_on_its_way();

    void one_kept_alive_connection();
    void hostile_http2_server_data();
    void hostile_http2_server();
};

// Qt drops these patterns when a test function ends, so they are set here each time and not once
// at the start. The pattern matches any message that is not empty.
void tst_QuoteClient::init()
{
    // The client never prints anything, not even when aborted.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

// Prices come over HTTPS only: the platform's TLS backend must load and work
// (OpenSSL on Linux, Windows' own Schannel on Windows).
void tst_QuoteClient::tls_backend_of_the_platform()
{
    // The reason is printed if live data is not available, so a machine without a working TLS
    // library says what it lacks.
    const LiveDataStatus live = check_live_data();
    QVERIFY2(live.available, qPrintable(live.reason));
    QVERIFY(QSslSocket::supportsSsl());
#ifdef Q_OS_WIN
    // Qt can find more than one TLS plugin, and support alone does not tell which is in use, so
    // the name is compared too.
    QCOMPARE(QSslSocket::activeBackend(), QStringLiteral("schannel"));
#else
    QCOMPARE(QSslSocket::activeBackend(), QStringLiteral("openssl"));
#endif
}

void tst_QuoteClient::parse_answer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("price");

    // The rows marked true show which numbers count as a price; the others must give no value at
    // all, not a zero.
    QTest::newRow("integer price") << with_price("2952") << true << 2952.0;
    // Prices can fall below zero, so the sign must not be taken as a mark of an error.
    QTest::newRow("negative price (crude oil, April 2020)")
        << with_price("-37.63") << true << -37.63;
    QTest::newRow("exponent") << with_price("1.0436e0") << true << 1.0436;
    QTest::newRow("error null, price given") << with_price("1.5") << true << 1.5;
    QTest::newRow("numeric string") << with_price(R"("1.0436")") << false << 0.0;
    // The largest double is about 1.8e308, so 1e999 has no finite value and is refused instead of
    // becoming infinity.
    QTest::newRow("price overflows a double") << with_price("1e999") << false << 0.0;
    QTest::newRow("price is an object") << with_price(R"({"raw":1.5})") << false << 0.0;
    // Only null counts as no error. The value false is refused although a valid price stands
    // beside it.
    QTest::newRow("error is false") << QByteArray(R"({"chart":{"result":[{"meta":)"
                                                  R"({"regularMarketPrice":1.5}}],"error":false}})")
                                    << false << 0.0;
    QTest::newRow("result is null")
        << QByteArray(R"({"chart":{"result":null,"error":null}})") << false << 0.0;
    QTest::newRow("result[0] is not an object")
        << QByteArray(R"({"chart":{"result":[1.5],"error":null}})") << false << 0.0;
    QTest::newRow("chart is an array") << QByteArray(R"({"chart":[]})") << false << 0.0;
    QTest::newRow("top level is an array") << QByteArray("[1.5]") << false << 0.0;
    QTest::newRow("empty body") << QByteArray() << false << 0.0;
    // The answer ends in null}}, so taking off three characters leaves it ending in nul, with the
    // price itself still whole. A parser that stopped at the price would wrongly accept it.
    QTest::newRow("truncated") << with_price("1.5").chopped(3) << false << 0.0;
    // The plus binds tighter than the stream operator, so the x is part of the body. Text after
    // the closing brace makes the whole answer invalid.
    QTest::newRow("trailing garbage") << with_price("1.5") + "x" << false << 0.0;
}

void tst_QuoteClient::parse_answer()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(double, price);

    // The decimal point must not follow the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // In German a comma separates the decimals, so a parser that used the default locale would
    // misread 1.0436 here.
    const std::optional<double> parsed = parse_quote_answer(body);
    // Restored before the checks, since a failing QCOMPARE returns from the function and would
    // leave the German locale to the tests that follow.
    QLocale::setDefault(QLocale::c());

    // Must come before the read below: when a price was expected and none came, this returns, and
    // the empty optional is not dereferenced.
    QCOMPARE(parsed.has_value(), ok);
    if (ok)
        QCOMPARE(*parsed, price);
}

void tst_QuoteClient::answers_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("timeout_ms");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("price");

    // Long enough never to fire: those rows must end for another reason.
    const int patient = 60'000;
    // The patient timeout is 60 seconds while ask_once() waits 5, so a request that only its
    // timeout could end fails its row. The short one passes well within that wait and is for the
    // rows where the deadline is what is tested.
    const int short_deadline = 300;
    const QByteArray ok200 = "200 OK";
    // The client's own limit is used for the two rows at its edge, so they move with it. The names
    // and the larger sizes below are written for 1 MiB.
    const qsizetype limit = QuoteClient::MAX_ANSWER_BYTES;

    // The recorded answers show that the prices are found in full answers of the service and not
    // just in the small ones built here.
    QTest::newRow("recorded EURUSD=X")
        << Action::Answer << http(ok200, fixture("EURUSD=X.json")) << patient << true << 1.0436;
    QTest::newRow("recorded GC=F")
        << Action::Answer << http(ok200, fixture("GC=F.json")) << patient << true << 2952.5;
    QTest::newRow("recorded BTC-USD")
        << Action::Answer << http(ok200, fixture("BTC-USD.json")) << patient << true << 97208.17;
    QTest::newRow("recorded 404 for an unknown symbol")
        << Action::Answer << http("404 Not Found", fixture("not-found.404.json")) << patient
        << false << 0.0;
    // The status outweighs the body: a price that would parse is not taken from a failed answer.
    QTest::newRow("503 with a price in the body")
        << Action::Answer << http("503 Service Unavailable", with_price("1.5")) << patient << false
        << 0.0;
    QTest::newRow("429 throttled")
        << Action::Answer << http("429 Too Many Requests", "Too Many Requests", "text/plain")
        << patient << false << 0.0;
    // A refusal can also come with status 200, so the status alone does not make a price; the body
    // must parse.
    QTest::newRow("200 with Too Many Requests text")
        << Action::Answer << http(ok200, "Too Many Requests", "text/plain") << patient << false
        << 0.0;
    QTest::newRow("200 with Edge: Too Many Requests text")
        << Action::Answer << http(ok200, "Edge: Too Many Requests", "text/plain") << patient
        << false << 0.0;
    QTest::newRow("200 with an HTML page")
        << Action::Answer
        << http(ok200, "<!DOCTYPE html><html><body>Will be right back</body></html>", "text/html")
        << patient << false << 0.0;
    QTest::newRow("price null") << Action::Answer << http(ok200, with_price("null")) << patient
                                << false << 0.0;
    QTest::newRow("price a string")
        << Action::Answer << http(ok200, with_price(R"("1.0436")")) << patient << false << 0.0;
    // Here the answer has the right shape down to meta, and only the price field is absent.
    QTest::newRow("price missing")
        << Action::Answer
        << http(ok200, R"({"chart":{"result":[{"meta":{"symbol":"EURUSD=X"}}],"error":null}})")
        << patient << false << 0.0;
    // An empty list has no first entry, so the parser must look at the length before it reads one.
    QTest::newRow("result empty") << Action::Answer
                                  << http(ok200, R"({"chart":{"result":[],"error":null}})")
                                  << patient << false << 0.0;
    // An error object makes the price beside it count for nothing, as the service itself says that
    // something failed.
    QTest::newRow("chart.error set with 200 and a price")
        << Action::Answer
        << http(ok200, R"({"chart":{"result":[{"meta":{"regularMarketPrice":1.5}}],)"
                       R"("error":{"code":"Internal","description":"x"}}})")
        << patient << false << 0.0;

    // Bodies without Content-Length, ended by closing the connection.
    const QByteArray unsized_head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
    // Without a Content-Length the client has to count the bytes that arrive. Exactly the limit is
    // still accepted and one byte more is refused, so the test is for more than the limit, not for
    // reaching it.
    QTest::newRow("answer of exactly 1 MiB")
        << Action::Answer << unsized_head + padded_answer(limit) << patient << true << 1.5;
    QTest::newRow("answer of 1 MiB and 1 byte")
        << Action::Answer << unsized_head + padded_answer(limit + 1) << patient << false << 0.0;
    // The server stalls after the limit: only stopping at the limit ends these.
    QTest::newRow("Content-Length announces 2 MiB")
        << Action::AnswerThenHang
        << "HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\n\r\n" + QByteArray(1000, ' ') << patient
        << false << 0.0;
    // The row above sends only 1000 bytes, so there the announced length must end the request.
    // Here no length is announced and the bytes must be counted: 17 chunks of 65,536 make
    // 1,114,112, just past the limit of 1,048,576, while 16 would reach it exactly. The size line
    // of a chunk is hexadecimal, and no closing chunk of size zero is sent.
    QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 17; ++i)
        chunked += "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
    QTest::newRow("chunked past 1 MiB")
        << Action::AnswerThenHang << chunked << patient << false << 0.0;

    // These rows end without a complete answer, so the request must finish through the
    // connection's own error.
    QTest::newRow("closed without answer")
        << Action::Close << QByteArray() << patient << false << 0.0;
    QTest::newRow("connection reset") << Action::Reset << QByteArray() << patient << false << 0.0;
    QTest::newRow("connection refused")
        << Action::Refused << QByteArray() << patient << false << 0.0;
    // Nothing comes and the connection stays open, so only the client's deadline can end this
    // request.
    QTest::newRow("no answer before the deadline")
        << Action::Hang << QByteArray() << short_deadline << false << 0.0;
    // A valid answer that drips for seconds: a per-byte timeout would never
    // fire and the price would arrive; the deadline must end it first.
    QTest::newRow("answer dripping past the deadline")
        << Action::Drip << http(ok200, with_price("1.5")) << short_deadline << false << 0.0;
}

void tst_QuoteClient::answers()
{
    QFETCH(Action, action);
    QFETCH(QByteArray, answer);
    QFETCH(int, timeout_ms);
    QFETCH(bool, ok);
    QFETCH(double, price);

    // The server, the client and the spy are gone when this returns; the values are copies that
    // can be read freely.
    const QList<QVariant> args = ask_once(action, answer, std::chrono::milliseconds(timeout_ms));
    QVERIFY2(!args.isEmpty(), "the request did not finish once");
    // The symbol comes back as it was asked for, not in the escaped form that the request's path
    // uses.
    QCOMPARE(args.at(1).toString(), QStringLiteral("EURUSD=X"));
    // Compared before the price, which is looked at only for a success.
    QCOMPARE(brought_price(args), ok);
    if (ok)
        QCOMPARE(args.at(2).toDouble(), price);
}

void tst_QuoteClient::retry_after_data()
{
    QTest::addColumn<QByteArray>("value");
    // The rows are worked out against a clock that retry_after() fixes at 12:00:00 UTC on 15
    // December 2026.
    QTest::addColumn<int>("seconds"); // -1: nothing known

    QTest::newRow("seconds") << QByteArray("20") << 20;
    // Zero is a known wait and differs from nothing known, which the table writes as -1.
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("blanks around") << QByteArray(" 120 ") << 120;
    QTest::newRow("a day") << QByteArray("86400") << 86400;
    // The number has more digits than a 64-bit integer holds. It still counts as a very long wait
    // and is cut to one year, 31,536,000 seconds, instead of overflowing or being dropped.
    QTest::newRow("far more than a year, no overflow")
        << QByteArray("99999999999999999999999") << 365 * 24 * 3600;
    // HTTP dates come in three forms, and this row and the next two give one of each. This one
    // lies 30 seconds after the fixed clock.
    QTest::newRow("IMF-fixdate") << QByteArray("Tue, 15 Dec 2026 12:00:30 GMT") << 30;
    // The year has two digits here, and 26 must be read as 2026 to give 60 seconds.
    QTest::newRow("RFC 850 date") << QByteArray("Tuesday, 15-Dec-26 12:01:00 GMT") << 60;
    // This form names no zone and is taken as UTC. Read as local time it would be hours off on
    // many machines.
    QTest::newRow("asctime date") << QByteArray("Tue Dec 15 12:02:00 2026") << 120;
    // An hour in the past gives a wait of zero, not -3600 and not nothing: the time to wait for is
    // already over.
    QTest::newRow("date already past") << QByteArray("Tue, 15 Dec 2026 11:00:00 GMT") << 0;
    // A field that cannot be read gives no value, so it cannot be mistaken for leave to ask again
    // at once, which zero would be.
    QTest::newRow("negative") << QByteArray("-5") << -1;
    QTest::newRow("fraction") << QByteArray("1.5") << -1;
    QTest::newRow("not a number") << QByteArray("soon") << -1;
    // The shape is that of a date, but no month has a day 45, so the parts must be checked as
    // well.
    QTest::newRow("malformed date") << QByteArray("Tue, 45 Dec 2026 12:00:30 GMT") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void tst_QuoteClient::retry_after()
{
    QFETCH(QByteArray, value);
    QFETCH(int, seconds);
    // A fixed time in UTC is passed in, so the result depends neither on the real clock nor on the
    // machine's zone.
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), QTimeZone::utc());
    const std::optional<std::chrono::seconds> wait = parse_retry_after(value, now);
    // In the other branch a missing wait is turned into -1, which no row there expects, so it
    // fails the comparison instead of throwing.
    if (seconds < 0)
        QVERIFY(!wait);
    else
        QCOMPARE(wait.value_or(-1s).count(), seconds);
}

// What the client says of each failure: the kind, the status and the wait
// the service asked for.
void tst_QuoteClient::failures_data()
{
    using Kind = QuoteFailure::Kind;
    // The three columns go together: how the server acts, the raw bytes it sends, and the failure
    // the client must report.
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QuoteFailure>("expected");

    // Writes a whole HTTP answer with a header of the row's choice. A null retry_after, as {}
    // gives, leaves the field out. The length is counted from the body, so none of these answers
    // looks cut off and the failure rests on the status.
    const auto answer = [](const QByteArray &status, const QByteArray &retry_after,
                           const QByteArray &body = "Too Many Requests") {
        QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\n";
        if (!retry_after.isNull())
            head += "Retry-After: " + retry_after + "\r\n";
        return head + "Content-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    };
    // Makes a wait that is known, even for zero. A wait that is not known is written as
    // std::nullopt in the rows.
    const auto seconds = [](int n) { return std::optional<std::chrono::seconds>(n); };
    QTest::newRow("429 with Retry-After: 20")
        << Action::Answer << answer("429 Too Many Requests", "20")
        << QuoteFailure{Kind::TooManyRequests, 429, seconds(20)};
    // The client reads the date against the real clock. A date in 1994 is past whenever the test
    // runs, so the outcome does not change with the day.
    QTest::newRow("429 with Retry-After as a date long past")
        << Action::Answer << answer("429 Too Many Requests", "Sun, 06 Nov 1994 08:49:37 GMT")
        << QuoteFailure{Kind::TooManyRequests, 429, seconds(0)};
    QTest::newRow("429 with an HTML body and no Retry-After")
        << Action::Answer
        << answer("429 Too Many Requests", {}, "<html><body>Slow down</body></html>")
        << QuoteFailure{Kind::TooManyRequests, 429, std::nullopt};
    // A wait that cannot be read is left out, but the failure keeps its kind and its status.
    QTest::newRow("429 with a Retry-After of nonsense")
        << Action::Answer << answer("429 Too Many Requests", "-1")
        << QuoteFailure{Kind::TooManyRequests, 429, std::nullopt};
    // Retry-After counts for a 503 as it does for a 429, although the kind is another.
    QTest::newRow("503 with Retry-After: 120")
        << Action::Answer << answer("503 Service Unavailable", "120")
        << QuoteFailure{Kind::ServiceError, 503, seconds(120)};
    // The same header as in the row above is ignored here, so the status decides whether it is
    // read.
    QTest::newRow("500, whose Retry-After counts for nothing")
        << Action::Answer << answer("500 Internal Server Error", "120")
        << QuoteFailure{Kind::ServiceError, 500, std::nullopt};
    // A 404 is reported as no price and not as a service error: the service works but has nothing
    // for the symbol.
    QTest::newRow("404") << Action::Answer << answer("404 Not Found", {})
                         << QuoteFailure{Kind::NoPrice, 404, std::nullopt};
    // With status 200 the request itself went well, so what is reported is that the page held no
    // price.
    QTest::newRow("200 with a consent page")
        << Action::Answer
        << http("200 OK", "<html><form action=\"/consent\"></form></html>", "text/html")
        << QuoteFailure{Kind::NoPrice, 200, std::nullopt};
    // Taking off four characters leaves the JSON ending in nu. The answer still has its status, so
    // this is no network failure.
    QTest::newRow("200 cut off") << Action::Answer << http("200 OK", with_price("1.5").chopped(4))
                                 << QuoteFailure{Kind::NoPrice, 200, std::nullopt};
    // No HTTP answer came, so the status is 0. The same holds for the reset and the timeout below.
    QTest::newRow("connection refused")
        << Action::Refused << QByteArray() << QuoteFailure{Kind::Network, 0, std::nullopt};
    QTest::newRow("connection reset")
        << Action::Reset << QByteArray() << QuoteFailure{Kind::Network, 0, std::nullopt};
    QTest::newRow("no answer in time")
        << Action::Hang << QByteArray() << QuoteFailure{Kind::Timeout, 0, std::nullopt};
}

void tst_QuoteClient::failures()
{
    QFETCH(Action, action);
    QFETCH(QByteArray, answer);
    QFETCH(QuoteFailure, expected);

    // Only the hanging server needs the deadline short; the others' answers
    // (a reset, a refusal) can take longer than 300 ms on a loaded machine
    // under Wine, and must not be read as a timeout.
    const auto deadline = action == Action::Hang ? 300ms : 3000ms;
    const QList<QVariant> args = ask_once(action, answer, deadline);
    // The values below are read by index, so an empty list has to stop the test here.
    QVERIFY2(!args.isEmpty(), "the request did not finish once");
    QCOMPARE(brought_price(args), false);
    const auto failure = args.at(3).value<QuoteFailure>();
    // Compared as numbers, so that a mismatch prints both values without the test having to teach
    // Qt Test the enum.
    QCOMPARE(int(failure.kind), int(expected.kind));
    QCOMPARE(failure.http_status, expected.http_status);
    // Whether a wait is known is settled first, because the comparison below reads the client's
    // value and needs it to be there.
    QCOMPARE(failure.retry_after.has_value(), expected.retry_after.has_value());
    if (expected.retry_after && expected.retry_after->count() > 0)
        QCOMPARE(failure.retry_after->count(), expected.retry_after->count());
}

void tst_QuoteClient::request_data()
{
    QTest::addColumn<QString>("symbol");
    // The target is the escaped path and query as they must stand in the request line. An equals
    // sign becomes %3D, while the hyphen in BTC-USD stays as it is.
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("forex pair") << QStringLiteral("EURUSD=X")
                                << QByteArray("/v8/finance/chart/EURUSD%3DX?range=1d&interval=1d");
    QTest::newRow("future") << QStringLiteral("GC=F")
                            << QByteArray("/v8/finance/chart/GC%3DF?range=1d&interval=1d");
    QTest::newRow("crypto pair") << QStringLiteral("BTC-USD")
                                 << QByteArray("/v8/finance/chart/BTC-USD?range=1d&interval=1d");
    // Unescaped, the slash would start a new path segment and the question mark would start the
    // query, so the service would be asked for something else. They must go out as %2F and %3F,
    // and the space as %20.
    QTest::newRow("slash, space, question mark stay in one segment")
        << QStringLiteral("A/B C?")
        << QByteArray("/v8/finance/chart/A%2FB%20C%3F?range=1d&interval=1d");
}

void tst_QuoteClient::request()
{
    QFETCH(QString, symbol);
    QFETCH(QByteArray, target);

    // The server gives the same recorded answer whatever it is asked, since this test looks at the
    // request and not at the price.
    MiniHttpServer server(Action::Answer, http("200 OK", fixture("EURUSD=X.json")));
    QVERIFY(server.isListening());
    QuoteClient client(server.url());
    QSignalSpy spy(&client, &QuoteSource::finished);
    client.request_price(symbol);
    // This turns the event loop until the request has finished, so the server has the full head by
    // the time it is read below.
    QTRY_COMPARE(spy.size(), 1);

    QCOMPARE(server.requests.size(), 1);
    const QByteArray head = server.requests.first();
    // The first line is compared as raw bytes. Reading it through a URL class could undo the
    // escapes that are being tested.
    QCOMPARE(head.left(head.indexOf("\r\n")), "GET " + target + " HTTP/1.1");
    // Only the start of the user agent is fixed. If it differs, the whole head is printed.
    QVERIFY2(head_field(head, "user-agent").startsWith("Mozilla/5.0 ("), head.constData());
    QCOMPARE(head_field(head, "accept"), QByteArray("application/json"));
}

void tst_QuoteClient::invalid_symbol_fails_later_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::newRow("empty") << QString();
    // A segment of one dot or two has a meaning of its own in a URL path and is resolved away, so
    // such a symbol cannot be sent as a name.
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("dot dot") << QStringLiteral("..");
}

void tst_QuoteClient::invalid_symbol_fails_later()
{
    QFETCH(QString, symbol);

    MiniHttpServer server(Action::Answer, http("200 OK", fixture("EURUSD=X.json")));
    QuoteClient client(server.url());
    QSignalSpy spy(&client, &QuoteSource::finished);
    // The client hands out an id even for a symbol it will not send, and reports the failure under
    // that id, so a caller treats it like any other request.
    const quint64 id = client.request_price(symbol);
    // Not before the caller holds the id.
    QCOMPARE(spy.size(), 0);
    // The failure comes through the event loop, which has not turned between the request and this
    // wait.
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toULongLong(), id);
    QCOMPARE(brought_price(spy.first()), false);
    // The symbol was refused before anything was sent; a failure reported by the server would
    // leave a request here.
    QCOMPARE(server.requests.size(), 0);
}

void tst_QuoteClient::every_request_finishes_once()
{
    MiniHttpServer answering(Action::Answer, http("200 OK", fixture("GC=F.json")));
    MiniHttpServer hanging(Action::Hang, {});
    QuoteClient client(answering.url());
    client.set_timeout(200ms);
    QSignalSpy spy(&client, &QuoteSource::finished);

    // One symbol is asked for twice, so only the ids can tell these requests apart.
    const QStringList symbols = {QStringLiteral("GC=F"), QStringLiteral("NQ=F"),
                                 QStringLiteral("GC=F")};
    QList<quint64> ids;
    for (const QString &symbol : symbols) {
        // The three requests are made without turning the event loop in between, so they are under
        // way together. Each id must be larger than the one before it.
        ids.append(client.request_price(symbol));
        if (ids.size() > 1)
            QVERIFY(ids.last() > ids.at(ids.size() - 2));
    }
    QTRY_COMPARE(spy.size(), symbols.size());

    // A later request's deadline passing means the earlier deadlines have
    // passed too; they must not have produced a second finished().
    QuoteClient late(hanging.url());
    late.set_timeout(200ms);
    QSignalSpy late_spy(&late, &QuoteSource::finished);
    // This request starts after the others have finished and has the same 200 ms, so its deadline
    // is the last to pass.
    late.request_price(QStringLiteral("YM=F"));
    QTRY_COMPARE(late_spy.size(), 1);

    // Compared a second time, now that the old deadlines are over: a late timeout of a finished
    // request would have raised the count.
    QCOMPARE(spy.size(), symbols.size());
    // Collected by id because the answers may arrive in another order than the requests. If two
    // signals carried the same id, another id would be missing, and its lookup below would give an
    // empty string and fail.
    QHash<quint64, QString> finished;
    for (const QList<QVariant> &args : spy) {
        QVERIFY(brought_price(args));
        // The server sends the same recording for each symbol, so the price is 2952.5 for NQ=F
        // too.
        QCOMPARE(args.at(2).toDouble(), 2952.5);
        finished.insert(args.at(0).toULongLong(), args.at(1).toString());
    }
    for (qsizetype i = 0; i < ids.size(); ++i)
        QCOMPARE(finished.value(ids.at(i)), symbols.at(i));
}

void tst_QuoteClient::destroying_client_aborts_hanging_requests()
{
    MiniHttpServer server(Action::Hang, {});
    // Held by pointer so that the client can be destroyed in the middle of the test while the spy
    // and the server live on.
    auto client = std::make_unique<QuoteClient>(server.url());
    QSignalSpy spy(client.get(), &QuoteSource::finished);

    // Counts the turns of the event loop. If a request blocked this thread, the count would stand
    // still.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(10);

    for (const char *symbol : {"EURUSD=X", "GC=F", "BTC-USD"})
        client->request_price(QString::fromLatin1(symbol));
    // Waits until the server has read all three requests, so the client is destroyed while they
    // are really under way and not before they were sent.
    QTRY_COMPARE(server.requests.size(), 3);
    // A connection that waits for an answer cannot take another HTTP/1.1 request, so three hanging
    // requests hold three connections.
    QTRY_COMPARE(server.open_connections(), 3);
    // The requests hang, and the event loop keeps turning meanwhile.
    const int ticks_before = ticks;
    QTRY_VERIFY(ticks >= ticks_before + 3);
    QCOMPARE(spy.size(), 0);

    // The requests have ended neither by an answer nor by a deadline when the client goes. Its
    // destructor must drop them without a finished(), since a receiver could no longer use the
    // sender.
    client.reset();
    QCOMPARE(spy.size(), 0);
    // The connections were really dropped, not left to the network manager.
    QTRY_COMPARE(server.open_connections(), 0);
}

void tst_QuoteClient::destroying_client_with_a_failure_on_its_way()
{
    // The network manager's thread finds the port closed and posts the
    // failure to the reply; the client goes before it is delivered. Aborting
    // the reply then would make Qt warn when the failure arrives.
    MiniHttpServer server(Action::Refused, {});
    // The address is read before the server closes, as in ask_once(), so the port is known but
    // nobody listens on it.
    const QUrl base = server.url();
    server.close();
    auto client = std::make_unique<QuoteClient>(base);
    QSignalSpy spy(client.get(), &QuoteSource::finished);
    client->request_price(QStringLiteral("EURUSD=X"));
    // Holds the event loop still while the network thread fails the
    // connection; should it take longer, the test passes without the race.
    QTest::qSleep(300);

    // The failure may already wait in this thread's event queue, as the sleep above did not let
    // the event loop deliver it.
    client.reset();
    // Delivers what is still queued while the test is running. A warning printed during this fails
    // the test through init(), and a finished() would show in the spy.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy.size(), 0);
}

// HTTP/1.1 with keep-alive: one request after another goes on the one
// connection.
void tst_QuoteClient::one_kept_alive_connection()
{
    // This server keeps the connection open after an answer and counts connections and requests
    // separately, which the checks at the end need.
    MiniHttpServer server(Action::KeepAlive,
                          http("200 OK", with_price("1.5"), "application/json", false));
    QVERIFY(server.isListening());
    QuoteClient client(server.url());
    QSignalSpy spy(&client, &QuoteSource::finished);
    // Each request waits for the one before it to finish. Sent together, they could be spread over
    // several connections, and the count would prove nothing.
    for (int n = 1; n <= 3; ++n) {
        client.request_price(QStringLiteral("EURUSD=X"));
        QTRY_COMPARE(spy.size(), n);
        QVERIFY(brought_price(spy.constLast()));
    }
    QCOMPARE(server.request_count(), 3);
    // Three requests over one connection show that it was used again; a new one for each request
    // would give three.
    QCOMPARE(server.connection_count(), 1);
    QVERIFY(server.requests.constFirst().contains(" HTTP/1.1\r\n"));
}

void tst_QuoteClient::hostile_http2_server_data()
{
    // The word is handed to the server script as its last argument and chooses what it floods
    // with, so the values must be ones the script knows.
    QTest::addColumn<QString>("flood");
    QTest::newRow("PING flood") << "ping";
    QTest::newRow("SETTINGS flood") << "settings";
    QTest::newRow("CONTINUATION flood") << "continuation";
    QTest::newRow("20,000 header fields") << "headers";
}

// A service, or an intercepting proxy the machine trusts, that speaks
// HTTP/2 whatever the client offered, and floods. The client never offers
// HTTP/2 in its handshake, so what comes is no HTTP/1.1 answer: the request
// fails at once, memory stays bounded and the event loop keeps turning.
void tst_QuoteClient::hostile_http2_server()
{
    QFETCH(QString, flood);
    // Holds the certificate and key files that the server process is given by path. It is declared
    // before the process, so it is removed only after the process object is gone.
    QTemporaryDir dir;
    // Without the tool there is no certificate, and the test is skipped instead of failed, as it
    // is below when Python does not start.
    const std::optional<TestCertificate> tls = make_test_certificate(dir);
    if (!tls)
        QSKIP("the openssl tool is needed to make the test's certificate");
    // Must come before the client connects, or the handshake would fail on the unknown certificate
    // and the flood would never reach the client.
    trust_for_this_process(tls->certificate);

    // Debian's Python, where python3-hpack is.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    QProcess server;
    // Errors of the script go straight to the test's own output. Its standard output is left with
    // the port and the handshake lines, which are read below.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(python, {QStringLiteral(KESTRAND_TEST_SUPPORT_DIR "/h2_hostile_server.py"),
                          tls->certificate_path, tls->key_path, flood});
    if (!server.waitForStarted(10'000))
        QSKIP("Python is needed for the HTTP/2 server");
    // The first line the server prints is the port it listens on, so reading it also makes sure
    // that the server is ready before the client connects.
    QVERIFY(server.waitForReadyRead(10'000));
    QUrl base;
    base.setScheme(QStringLiteral("https"));
    base.setHost(QStringLiteral("127.0.0.1"));
    base.setPort(server.readLine().trimmed().toInt());

    // Measured before the client exists, so that the growth counted later includes all it needs. A
    // value of zero or less is taken as no measurement, and the memory check is then left out.
    const qint64 start_kib = resident_kib();
    qint64 peak_kib = start_kib;
    qint64 longest_gap = 0;
    QElapsedTimer since_tick;
    since_tick.start();
    QTimer heartbeat;
    // Runs every 10 ms while the event loop is free. A longer time between two runs shows how long
    // something held the loop, and the memory is sampled at the same moments.
    connect(&heartbeat, &QTimer::timeout, this, [&] {
        longest_gap = std::max(longest_gap, since_tick.restart());
        peak_kib = std::max(peak_kib, resident_kib());
    });
    heartbeat.start(10);

    QuoteClient client(base);
    // Shorter than the 5 seconds waited below, so the request ends within that wait even if the
    // client has only its deadline to rely on.
    client.set_timeout(3s);
    QSignalSpy spy(&client, &QuoteSource::finished);
    client.request_price(QStringLiteral("EURUSD=X"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 5000);
    QCOMPARE(brought_price(spy.constFirst()), false);
    // The flood goes on for a while with nothing asked.
    QTest::qWait(500);
    // Stopped before the blocking calls on the process below, which hold the event loop themselves
    // and are not part of what is measured.
    heartbeat.stop();

    // The line may already have arrived during the waits above. Waiting for new output alone would
    // then run into its limit, so the buffer is looked at first.
    QVERIFY(server.canReadLine() || server.waitForReadyRead(5000));
    // Read before the server is killed. What it holds is one line for each handshake, with the
    // protocol that was agreed.
    const QByteArray protocols = server.readAll().trimmed();
    server.kill();
    server.waitForFinished();
    qInfo() << "handshakes:" << protocols << "resident memory" << start_kib / 1024 << "MiB, peak"
            << peak_kib / 1024 << "MiB, longest event-loop gap" << longest_gap << "ms";
    QVERIFY2(!protocols.isEmpty(), "no handshake");
    // A line reading alpn h2 would mean that the client had offered HTTP/2 and the server had
    // picked it. Each handshake is checked, not just the first.
    for (const QByteArray &line : protocols.split('\n'))
        QVERIFY2(line.trimmed() != "alpn h2", protocols.constData());
    // Bounds far above what a bounded client needs, far below a flood's
    // gigabytes and seconds.
    if (start_kib > 0)
        QVERIFY2(peak_kib - start_kib < 150 * 1024, qPrintable(QString::number(peak_kib)));
    // The heartbeat is due every 10 ms, so a second without one means that the flood was handled
    // in this thread without a pause.
    QVERIFY2(longest_gap < 1000, qPrintable(QString::number(longest_gap)));
}

// No widgets are used, so a QCoreApplication is enough: it gives the event loop that sockets and
// timers need, and the test runs without a display.
QTEST_GUILESS_MAIN(tst_QuoteClient)
#include "tst_quote_client.moc"
