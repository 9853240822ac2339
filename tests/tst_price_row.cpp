// The price row on its own: the text and colour for each state the price
// feed reports, the red that stays once live data is missing, the tool tip
// and the refresh button.

#include "palette.h"
#include "price_row.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using namespace kestrand;

namespace {

QColor text_colour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class tst_PriceRow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void texts_data();
    void texts();
    void red_stays_once_live_data_is_missing();
    void detail_and_refresh();
};

void tst_PriceRow::texts_data()
{
    QTest::addColumn<PriceState>("state");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("shown");

    QTest::newRow("nothing chosen") << PriceState::NothingChosen << 0.0 << "Live Price: --";
    QTest::newRow("heading chosen") << PriceState::HeadingChosen << 0.0 << "Select an Asset";
    QTest::newRow("forex") << PriceState::Price << 1.08423 << "Live: 1.08";
    QTest::newRow("half") << PriceState::Price << 0.5 << "Live: 0.50";
    QTest::newRow("grouped") << PriceState::Price << 1234567.891 << "Live: 1,234,567.89";
    QTest::newRow("recorded bitcoin") << PriceState::Price << 97208.17 << "Live: 97,208.17";
    QTest::newRow("recorded euro") << PriceState::Price << 1.0436 << "Live: 1.04";
    QTest::newRow("thousand") << PriceState::Price << 1000.0 << "Live: 1,000.00";
    QTest::newRow("not a number") << PriceState::Price << std::numeric_limits<double>::quiet_NaN()
                                  << "Live: nan";
    QTest::newRow("price error") << PriceState::PriceError << 0.0 << "Price Error";
    QTest::newRow("no live data") << PriceState::NoLiveData << 0.0 << "Restart app to fix!";
}

void tst_PriceRow::texts()
{
    QFETCH(PriceState, state);
    QFETCH(double, price);
    QFETCH(QString, shown);
    PriceRow row;
    auto *label = row.findChild<QLabel *>(QStringLiteral("lbl_price"));
    QCOMPARE(label->text(), QStringLiteral("Live Price: --"));
    row.show_state(state, price);
    QCOMPARE(row.text(), shown);
    QCOMPARE(label->text(), shown);
    QCOMPARE(label->accessibleName(), shown);
    QCOMPARE(label->accessibleDescription(), QStringLiteral("Live price"));
    QCOMPARE(text_colour(label),
             QColor(state == PriceState::NoLiveData ? COLOR_PRICE_UNAVAILABLE : COLOR_GOLD));
}

void tst_PriceRow::red_stays_once_live_data_is_missing()
{
    PriceRow row;
    auto *label = row.findChild<QLabel *>(QStringLiteral("lbl_price"));
    row.show_state(PriceState::Price, 1.0436);
    row.show_state(PriceState::PriceError, 0);
    QCOMPARE(text_colour(label), QColor(COLOR_GOLD));
    row.show_state(PriceState::NoLiveData, 0);
    for (PriceState state : {PriceState::HeadingChosen, PriceState::Price, PriceState::PriceError,
                             PriceState::NothingChosen}) {
        row.show_state(state, 2.5);
        QCOMPARE(text_colour(label), QColor(COLOR_PRICE_UNAVAILABLE));
    }
}

void tst_PriceRow::detail_and_refresh()
{
    PriceRow row;
    auto *label = row.findChild<QLabel *>(QStringLiteral("lbl_price"));
    row.set_detail(QStringLiteral("Received at 14:00:00"));
    QCOMPARE(label->toolTip(), QStringLiteral("Received at 14:00:00"));
    QSignalSpy refresh(&row, &PriceRow::refresh_clicked);
    auto *button = row.findChild<QPushButton *>(QStringLiteral("btn_refresh"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(refresh.size(), 1);
    // The row's text waits for the feed's answer.
    QCOMPARE(row.text(), QStringLiteral("Live Price: --"));
}

QTEST_MAIN(tst_PriceRow)
#include "tst_price_row.moc"
