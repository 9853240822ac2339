// The price row on its own: the text and colour for each state the price
// feed reports, the red that stays once live data is missing, the tool tip's
// words for what the feed tells, and the refresh button.

#include "palette.h"
#include "price_row.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using namespace kestrand;

using State = PriceRow::State;
using Detail = PriceRow::Detail;
using Said = Detail::Said;
using Failure = PriceRow::Failure;

// Qt Test keeps each table cell in a QVariant, so Detail must be a known meta type before
// addColumn and QFETCH can use it. The macro specialises a Qt template and must stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Detail)

namespace {

// 14:00 on the day the tests' clocks start, and seconds after.
QDateTime at(int seconds)
{
    // No time zone is given, so this is local time and the tips read 14:00:00 on a machine in
    // another zone too. For example, at(120) is 14:02:00.
    return QDateTime(QDate(2026, 12, 15), QTime(14, 0)).addSecs(seconds);
}

// Reads the colour from the label's palette, so no test has to show or paint the row.
QColor text_colour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class tst_PriceRow : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts use a comma between thousands and a point before decimals. Fixing the
    // default locale once, before the first test, keeps the machine's own settings out of them.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void texts_data();
    void texts();
    void red_stays_once_live_data_is_missing();
    void detail_data();
    void detail();
    void refresh();
};

void tst_PriceRow::texts_data()
{
    // Where the state is not Price the number is 0.0 and must not turn up in the text.
    QTest::addColumn<State>("state");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("shown");

    QTest::newRow("nothing chosen") << State::NothingChosen << 0.0 << "Live Price: --";
    QTest::newRow("heading chosen") << State::HeadingChosen << 0.0 << "Select an Asset";
    // Two decimals are shown, so 1.08423 is rounded to 1.08.
    QTest::newRow("forex") << State::Price << 1.08423 << "Live: 1.08";
    QTest::newRow("half") << State::Price << 0.5 << "Live: 0.50";
    QTest::newRow("grouped") << State::Price << 1234567.891 << "Live: 1,234,567.89";
    QTest::newRow("recorded bitcoin") << State::Price << 97208.17 << "Live: 97,208.17";
    QTest::newRow("recorded euro") << State::Price << 1.0436 << "Live: 1.04";
    QTest::newRow("thousand") << State::Price << 1000.0 << "Live: 1,000.00";
    // A price that is not a number still gives a text and does not turn into the error state.
    QTest::newRow("not a number") << State::Price << std::numeric_limits<double>::quiet_NaN()
                                  << "Live: nan";
    QTest::newRow("price error") << State::PriceError << 0.0 << "Price Error";
    QTest::newRow("no live data") << State::NoLiveData << 0.0 << "Restart app to fix!";
}

void tst_PriceRow::texts()
{
    QFETCH(State, state);
    QFETCH(double, price);
    QFETCH(QString, shown);
    // Each table row builds its own PriceRow, because the red of NoLiveData would carry over to
    // the rows after it.
    PriceRow row;
    auto *label = row.findChild<QLabel *>(QStringLiteral("lbl_price"));
    QCOMPARE(label->text(), QStringLiteral("Live Price: --"));
    row.show_state(state, price);
    QCOMPARE(label->text(), shown);
    QCOMPARE(label->accessibleName(), shown);
    QCOMPARE(label->accessibleDescription(), QStringLiteral("Live price"));
    // Of the states in the table only NoLiveData is red; PriceError keeps the gold of an ordinary
    // price.
    QCOMPARE(text_colour(label),
             QColor(state == State::NoLiveData ? COLOR_PRICE_UNAVAILABLE : COLOR_GOLD));
}

void tst_PriceRow::red_stays_once_live_data_is_missing()
{
    PriceRow row;
    auto *label = row.findChild<QLabel *>(QStringLiteral("lbl_price"));
    row.show_state(State::Price, 1.0436);
    // A price error alone must not start the lasting red, so the colour is checked here before
    // NoLiveData is shown.
    row.show_state(State::PriceError, 0);
    QCOMPARE(text_colour(label), QColor(COLOR_GOLD));
    row.show_state(State::NoLiveData, 0);
    // The same row goes through the four other states in turn, so one state that set the gold
    // again would be caught. The 2.5 matters to State::Price only.
    for (State state :
         {State::HeadingChosen, State::Price, State::PriceError, State::NothingChosen}) {
        row.show_state(state, 2.5);
        QCOMPARE(text_colour(label), QColor(COLOR_PRICE_UNAVAILABLE));
    }
}

void tst_PriceRow::detail_data()
{
    QTest::addColumn<Detail>("detail");
    QTest::addColumn<QString>("tip");

    // Builds a failure seen at 14:00:00. Without next_try the time is an invalid QDateTime, and
    // the tip then has no "Next try" part.
    const auto failed = [](Failure failure, int status, QDateTime next_try = {}) {
        return Detail{Said::Failed, at(0), failure, status, std::move(next_try)};
    };
    // The next try to the nearest second: the tick may come a little early.
    const QDateTime in_5s = at(5).addMSecs(-250);
    QTest::newRow("nothing to say") << Detail{} << "";
    QTest::newRow("price") << Detail{Said::Received, at(0)} << "Received at 14:00:00";
    // in_5s is 14:00:04.750. Cutting off the milliseconds would show 14:00:04, so the expected
    // 14:00:05 holds the tip to rounding.
    QTest::newRow("no answer in time")
        << failed(Failure::Timeout, 0, in_5s)
        << "No answer from the price service within the time limit at 14:00:00. "
           "Next try at 14:00:05";
    QTest::newRow("too many requests")
        << failed(Failure::TooManyRequests, 429, at(120))
        << "The price service refused: too many requests at 14:00:00. Next try at 14:02:00";
    QTest::newRow("service error")
        << failed(Failure::ServiceError, 502, in_5s)
        << "The price service failed (HTTP 502) at 14:00:00. Next try at 14:00:05";
    QTest::newRow("no network") << failed(Failure::Network, 0, in_5s)
                                << "No connection to the price service at 14:00:00. Next try at "
                                   "14:00:05";
    // A status of 200 is left out of the words, while the 404 in the next row is named.
    QTest::newRow("no price") << failed(Failure::NoPrice, 200)
                              << "The answer held no price at 14:00:00";
    QTest::newRow("not found") << failed(Failure::NoPrice, 404)
                               << "The answer held no price (HTTP 404) at 14:00:00";
    QTest::newRow("offline") << Detail{Said::Offline, at(1)}
                             << "No network since 14:00:01: the price is asked for again once "
                                "the machine is online";

    // The last two values are the last good price and when it came. With them set, the tip opens
    // with that price, and whatever else is known follows as further sentences.
    Detail stale{Said::Nothing, {}, Failure::None, 0, {}, 1.08423, at(0)};
    QTest::newRow("stale, nothing known") << stale << "Last price 1.08, received at 14:00:00";
    stale.said = Said::NoAnswerYet;
    QTest::newRow("stale, request under way")
        << stale << "Last price 1.08, received at 14:00:00. No answer yet from the price service";
    // Assigning a whole Detail clears the last price and its time, so both are set again below.
    // The failure is moved to 14:00:01 to tell it apart from the price's 14:00:00.
    stale = failed(Failure::TooManyRequests, 429, at(122));
    stale.at = at(1);
    stale.last_price = 1.08423;
    stale.last_received = at(0);
    QTest::newRow("stale inside a wait")
        << stale
        << "Last price 1.08, received at 14:00:00. The price service refused: too many "
           "requests at 14:00:01. Next try at 14:02:02";
    stale = Detail{Said::Offline, at(1), Failure::None, 0, {}, 1234.5, at(0)};
    QTest::newRow("stale, offline")
        << stale
        << "Last price 1,234.50, received at 14:00:00. No network since 14:00:01: the price "
           "is asked for again once the machine is online";
}

// The tool tip says what the text cannot; the text stays the program's own.
void tst_PriceRow::detail()
{
    QFETCH(Detail, detail);
    QFETCH(QString, tip);
    PriceRow row;
    auto *label = row.findChild<QLabel *>(QStringLiteral("lbl_price"));
    // The shown price differs from the 1.08423 and 1234.5 in the table, so a tip that changed the
    // label's text would be noticed.
    row.show_state(State::Price, 1.0436);
    row.set_detail(detail);
    QCOMPARE(label->toolTip(), tip);
    QCOMPARE(label->text(), QStringLiteral("Live: 1.04"));
}

void tst_PriceRow::refresh()
{
    PriceRow row;
    // The spy must be connected before the click, since it records only what is emitted after it
    // was made.
    QSignalSpy refresh(&row, &PriceRow::refresh_clicked);
    auto *button = row.findChild<QPushButton *>(QStringLiteral("btn_refresh"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(refresh.size(), 1);
    // The row's text waits for the feed's answer.
    QCOMPARE(row.findChild<QLabel *>(QStringLiteral("lbl_price"))->text(),
             QStringLiteral("Live Price: --"));
}

// Widgets need a QApplication, which this macro creates. The moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_PriceRow)
#include "tst_price_row.moc"
