#pragma once

// A window built as the program builds it, with a scripted quote source in
// place of the network, and its widgets found by their object names.

#include "fake_quote_source.h"
#include "kestrand_app.h"
#include "price_feed.h"
#include "results_panel.h"
#include "scrolling_area.h"
#include "themed_combo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace kestrand::test {

struct AppFixture
{
    explicit AppFixture(bool has_live_data = true)
        : quotes(std::make_unique<FakeQuoteSource>())
        , feed(std::make_unique<PriceFeed>([source = quotes.get(), has_live_data] {
            return PriceFeed::LiveData{source, has_live_data};
        }))
        , window(std::make_unique<KestrandApp>(*feed))
    {}

    // Shown and active, so focus and painting behave as on a desktop.
    void show()
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    template<typename T> T *find(const QString &name) const
    {
        T *found = window->findChild<T *>(name);
        if (!found)
            qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return found;
    }

    // Picks text in the drop-down as the trader does.
    void choose(const QString &text) const
    {
        const int index = asset_combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        asset_combo->setCurrentIndex(index);
        emit asset_combo->activated(index);
    }

    // Presses the moon (or sun) button.
    void toggle_theme() const { btn_theme->click(); }

    // The 5-second cycle's timer.
    [[nodiscard]] QTimer *price_timer() const
    {
        return feed->findChild<QTimer *>(QStringLiteral("price_timer"));
    }

    std::unique_ptr<FakeQuoteSource> quotes; // outlives the feed
    std::unique_ptr<PriceFeed> feed;         // outlives the window
    std::unique_ptr<KestrandApp> window;

    QFrame *header_frame = find<QFrame>(QStringLiteral("header_frame"));
    QPushButton *btn_theme = find<QPushButton>(QStringLiteral("btn_theme"));
    QFrame *fixed_container = find<QFrame>(QStringLiteral("fixed_container"));
    QFrame *asset_frame = find<QFrame>(QStringLiteral("asset_frame"));
    ThemedCombo *asset_combo = find<ThemedCombo>(QStringLiteral("asset_combo"));
    QFrame *price_frame = find<QFrame>(QStringLiteral("price_frame"));
    QLabel *lbl_price = find<QLabel>(QStringLiteral("lbl_price"));
    QPushButton *btn_refresh = find<QPushButton>(QStringLiteral("btn_refresh"));
    QLineEdit *entry_balance = find<QLineEdit>(QStringLiteral("entry_balance"));
    QLineEdit *entry_risk = find<QLineEdit>(QStringLiteral("entry_risk"));
    QLineEdit *entry_sl = find<QLineEdit>(QStringLiteral("entry_sl"));
    QLineEdit *entry_asset = find<QLineEdit>(QStringLiteral("entry_asset"));
    QFrame *area_container = find<QFrame>(QStringLiteral("canvas_container"));
    ScrollingArea *scrolling_area = find<ScrollingArea>(QStringLiteral("canvas"));
    QFrame *scrollable_container = find<QFrame>(QStringLiteral("scrollable_container"));
    ResultsPanel *result_frame = find<ResultsPanel>(QStringLiteral("result_frame"));
    QLabel *lbl_lots = find<QLabel>(QStringLiteral("lbl_lots"));
    QLabel *lbl_risk_amt = find<QLabel>(QStringLiteral("lbl_risk_amt"));
    QLabel *lbl_fails = find<QLabel>(QStringLiteral("lbl_fails"));
    QLabel *lbl_warning = find<QLabel>(QStringLiteral("lbl_warning"));
    QPushButton *btn_calc = find<QPushButton>(QStringLiteral("btn_calc"));
};

} // namespace kestrand::test
