// Every way a trader changes an input's text, with no key pressed in it: the
// results panel follows at once. Texts the calculation cannot read flag the
// field, and the panel marks the figures it keeps and refuses to copy them.
// Run offscreen and on X11 under a window manager, where the middle button
// pastes the X selection (set by xclip, as another program holds it).

#include "app_fixture.h"
#include "palette.h"
#include "results_panel.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace kestrand;
using namespace kestrand::test;

namespace {

struct Panel
{
    QString lots, risk, fails;
    bool danger = false;

    bool operator==(const Panel &) const = default;
};

char *toString(const Panel &p)
{
    return QTest::toString(
        QStringLiteral("%1 %2 %3 %4")
            .arg(p.lots, p.risk, p.fails,
                 p.danger ? QStringLiteral("danger") : QStringLiteral("normal")));
}

Panel panel(const AppFixture &f)
{
    return {f.lbl_lots->text(), f.lbl_risk_amt->text(), f.lbl_fails->text(),
            f.result_frame->is_danger()};
}

const Panel SAFE{QStringLiteral("5.00"), QStringLiteral("$500.00"), QStringLiteral("10"), false};
const Panel DANGER{QStringLiteral("20.00"), QStringLiteral("$2,000.00"), QStringLiteral("2"), true};

QColor border_colour(const QLineEdit *entry)
{
    return entry->parentWidget()->parentWidget()->palette().color(QPalette::Window);
}

bool flagged(const QLineEdit *entry)
{
    return border_colour(entry) == QColor(COLOR_DANGER) && !entry->toolTip().isEmpty() &&
           entry->accessibleDescription() == entry->toolTip();
}

// Opens the field's own menu with a right-click and chooses the item, as
// the trader does, by its text without the accelerator and shortcut.
void choose_from_menu(QLineEdit *entry, const QString &item)
{
    bool chosen = false;
    QTimer::singleShot(0, entry, [&chosen, item] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *action : menu->actions()) {
            const QString text = action->text().remove(u'&').section(u'\t', 0, 0);
            if (text == item && action->isEnabled()) {
                menu->setActiveAction(action);
                chosen = true;
            }
        }
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    const QPoint at(entry->width() / 2, entry->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, entry->mapToGlobal(at));
    QApplication::sendEvent(entry, &event);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY2(chosen, qPrintable(item));
}

// A drag from another program dropped at the field's end.
void drop(QLineEdit *entry, QMimeData *data)
{
    const QPointF at(entry->width() - 2, entry->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &move);
    if (move.isAccepted()) {
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(entry, &dropped);
    }
    delete data;
}

// Owns the X selection from another process for as long as it lives.
class XSelection
{
public:
    explicit XSelection(const QString &text)
    {
        const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        if (xclip.isEmpty())
            return;
        // -quiet keeps it in the foreground, so it ends with the test.
        m_owner.start(xclip, {QStringLiteral("-selection"), QStringLiteral("primary"),
                              QStringLiteral("-quiet")});
        if (!m_owner.waitForStarted(5000))
            return;
        m_owner.write(text.toUtf8());
        m_owner.closeWriteChannel();
        QElapsedTimer waited;
        waited.start();
        while (QGuiApplication::clipboard()->text(QClipboard::Selection) != text &&
               waited.elapsed() < 5000)
            QTest::qWait(20);
        m_ready = QGuiApplication::clipboard()->text(QClipboard::Selection) == text;
    }
    ~XSelection()
    {
        m_owner.kill();
        m_owner.waitForFinished(5000);
    }
    XSelection(const XSelection &) = delete;
    XSelection &operator=(const XSelection &) = delete;

    [[nodiscard]] bool ready() const noexcept { return m_ready; }

private:
    QProcess m_owner;
    bool m_ready = false;
};

} // namespace

class tst_Edits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void edit_paths_recalculate_data();
    void edit_paths_recalculate();
    void unreadable_text_is_flagged_data();
    void unreadable_text_is_flagged();
    void inputs_without_figures_are_marked();
    void bad_input_data();
    void bad_input();
    void flag_survives_theme_and_focus();
};

// Each path moves the risk from a text with the panel in one state to a text
// giving the other. The field starts as "from" (for undo and redo, "from"
// and then "then" over it, so both are in its history), with "select"
// characters from the start selected (-1: none).
void tst_Edits::edit_paths_recalculate_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("select_from");
    QTest::addColumn<int>("select_length");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Panel>("before");
    QTest::addColumn<Panel>("after");

    const Panel safe_02{QStringLiteral("2.00"), QStringLiteral("$200.00"), QStringLiteral("25"),
                        false};
    const Panel danger_205{QStringLiteral("205.00"), QStringLiteral("$20,500.00"),
                           QStringLiteral("0"), true};
    const struct
    {
        const char *path;
        const char *from, *then;
        int select_from, select_length;
        const char *payload, *text;
        Panel before, after;
    } rows[] = {
        // The middle button and a drop insert where they land: the field was
        // emptied first, and the panel kept the figures it had.
        {"middle-click paste", "", "", -1, 0, "2", "2", SAFE, DANGER},
        {"menu paste", "0.5", "", 0, 3, "2", "2", SAFE, DANGER},
        {"undo", "2", "0.5", -1, 0, "", "2", SAFE, DANGER},
        {"redo", "0.5", "2", -1, 0, "", "2", SAFE, DANGER},
        {"drag and drop", "", "", -1, 0, "2", "2", SAFE, DANGER},
        {"delete", "0.2", "", 0, 2, "", "2", safe_02, DANGER},
        {"middle-click paste", "", "", -1, 0, "0.5", "0.5", DANGER, SAFE},
        {"menu paste", "2", "", 0, 1, "0.5", "0.5", DANGER, SAFE},
        {"undo", "0.5", "2", -1, 0, "", "0.5", DANGER, SAFE},
        {"redo", "2", "0.5", -1, 0, "", "0.5", DANGER, SAFE},
        {"drag and drop", "", "", -1, 0, "0.5", "0.5", DANGER, SAFE},
        {"delete", "20.5", "", 0, 1, "", "0.5", danger_205, SAFE},
    };
    for (const auto &row : rows) {
        QTest::addRow("%s, %s", row.path,
                      row.after.danger ? "normal to danger" : "danger to normal")
            << QString::fromLatin1(row.path) << QString::fromLatin1(row.from)
            << QString::fromLatin1(row.then) << row.select_from << row.select_length
            << QString::fromLatin1(row.payload) << QString::fromLatin1(row.text) << row.before
            << row.after;
    }
}

void tst_Edits::edit_paths_recalculate()
{
    QFETCH(QString, path);
    QFETCH(QString, from);
    QFETCH(QString, then);
    QFETCH(int, select_from);
    QFETCH(int, select_length);
    QFETCH(QString, payload);
    QFETCH(QString, text);
    QFETCH(Panel, before);
    QFETCH(Panel, after);

    const bool middle = path == QStringLiteral("middle-click paste");
    if (middle && !QGuiApplication::clipboard()->supportsSelection())
        QSKIP("no X selection on this platform (the x11 run has one)");

    AppFixture f;
    f.show();
    QLineEdit *risk = f.entry_risk;
    risk->setFocus();
    // The panel in its first state, worked out from a text.
    risk->setText(before.danger ? QStringLiteral("2") : QStringLiteral("0.5"));
    risk->setText(from);
    if (!then.isEmpty()) {
        risk->selectAll();
        risk->insert(then);
    }
    if (path == QStringLiteral("redo"))
        risk->undo();
    QCOMPARE(panel(f), before);
    if (select_from >= 0)
        risk->setSelection(select_from, select_length);

    if (middle) {
        const XSelection selection(payload);
        QVERIFY2(selection.ready(), "xclip holds the X selection");
        QTest::mouseClick(risk, Qt::MiddleButton, {}, QPoint(risk->width() - 2, 5));
    } else if (path == QStringLiteral("menu paste")) {
        QGuiApplication::clipboard()->setText(payload);
        choose_from_menu(risk, QStringLiteral("Paste"));
    } else if (path == QStringLiteral("undo")) {
        choose_from_menu(risk, QStringLiteral("Undo"));
    } else if (path == QStringLiteral("redo")) {
        choose_from_menu(risk, QStringLiteral("Redo"));
    } else if (path == QStringLiteral("drag and drop")) {
        auto *data = new QMimeData;
        data->setText(payload);
        drop(risk, data);
    } else if (path == QStringLiteral("delete")) {
        choose_from_menu(risk, QStringLiteral("Delete"));
    }

    QCOMPARE(risk->text(), text);
    QCOMPARE(panel(f), after);
    QCOMPARE(f.result_frame->stale(), ResultsPanel::Stale::No);
    QVERIFY(!flagged(risk));
    QCOMPARE(f.lbl_warning->isVisibleTo(f.window.get()), after.danger);
}

// Texts the calculation cannot read, typed into a field over the default:
// the field is flagged, the panel keeps the figures for the defaults and
// marks them, and copying refuses. Typing a readable text clears it all.
void tst_Edits::unreadable_text_is_flagged_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    const QString balance = QStringLiteral("entry_balance");
    const QString risk = QStringLiteral("entry_risk");
    const QString sl = QStringLiteral("entry_sl");
    const QString asset = QStringLiteral("entry_asset");
    QTest::newRow("balance with thousands commas") << balance << "100,000";
    QTest::newRow("balance with a space between thousands") << balance << "100 000";
    QTest::newRow("balance with no-break space between thousands") << balance << "100\u00A0000";
    QTest::newRow("balance written the German way") << balance << "100.000,00";
    QTest::newRow("balance with a dollar sign") << balance << "$100000";
    QTest::newRow("balance in full-width digits") << balance << "\uFF11\uFF10\uFF10\uFF10";
    QTest::newRow("balance in Arabic-Indic digits") << balance << "\u0661\u0660\u0660\u0660";
    QTest::newRow("balance between left-to-right marks") << balance << "\u200E100000\u200E";
    QTest::newRow("balance after a right-to-left override") << balance << "\u202E100000";
    QTest::newRow("balance with a zero-width space") << balance << "100\u200B000";
    QTest::newRow("risk with a decimal comma") << risk << "1,5";
    QTest::newRow("risk with a percent sign") << risk << "1%";
    QTest::newRow("risk as hexadecimal") << risk << "0x1";
    QTest::newRow("risk with two underscores") << risk << "1__0";
    QTest::newRow("risk with a bare exponent") << risk << "1e";
    QTest::newRow("stop loss with a decimal comma") << sl << "1,5";
    QTest::newRow("stop loss with two signs") << sl << "--5";
    QTest::newRow("stop loss with a control character") << sl << "1\u00070";
    QTest::newRow("asset value empty") << asset << "";
    QTest::newRow("asset value as a word") << asset << "ten";
    QTest::newRow("asset value with a full-width dot") << asset << "1\uFF0E5";
}

void tst_Edits::unreadable_text_is_flagged()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    AppFixture f;
    f.show();
    auto *entry = f.find<QLineEdit>(field);
    const QString before = entry->text();
    entry->setFocus();
    entry->selectAll();
    entry->insert(text);
    QCOMPARE(entry->text(), text);

    QVERIFY(flagged(entry));
    QVERIFY(entry->toolTip().contains(QStringLiteral("100000")));
    for (const auto *other : {f.entry_balance, f.entry_risk, f.entry_sl, f.entry_asset})
        if (other != entry)
            QVERIFY(!flagged(other));
    QCOMPARE(panel(f), SAFE);
    QCOMPARE(f.result_frame->stale(), ResultsPanel::Stale::Unreadable);
    auto *note = f.find<QLabel>(QStringLiteral("lbl_stale"));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Figures for the last readable input"));
    QVERIFY(f.result_frame->rect().contains(note->geometry()));
    QVERIFY(f.lbl_lots->palette().color(QPalette::WindowText) != QColor(COLOR_WHITE));
    QVERIFY(f.lbl_lots->accessibleDescription().contains(note->text()));

    // Copying refuses by every way there is.
    auto *copied = f.find<QLabel>(QStringLiteral("lbl_copied"));
    const QString refusal = QStringLiteral("Not copied: an input is not a number");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(f.window->windowHandle(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(copied->text(), refusal);
    QTest::mouseClick(f.lbl_lots, Qt::LeftButton);
    f.result_frame->copy_all();
    QCOMPARE(copied->text(), refusal);
    QVERIFY(copied->isVisible());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // Readable again: flags and marks go, figures are for the field.
    entry->selectAll();
    entry->insert(before);
    QVERIFY(!flagged(entry));
    QCOMPARE(f.result_frame->stale(), ResultsPanel::Stale::No);
    QVERIFY(!note->isVisible());
    QCOMPARE(f.lbl_lots->palette().color(QPalette::WindowText), QColor(COLOR_WHITE));
    QCOMPARE(f.lbl_lots->accessibleDescription(), QStringLiteral("LOT SIZE"));
    QCOMPARE(entry->toolTip(), QString());
    f.result_frame->copy_lot_size();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("5.00"));
}

// Readable inputs that give no figures (a zero stop-loss, an infinite
// balance) keep the last ones too, marked, with no field flagged.
void tst_Edits::inputs_without_figures_are_marked()
{
    AppFixture f;
    f.show();
    for (const auto &[entry, text] :
         {std::pair{f.entry_sl, QStringLiteral("0")}, std::pair{f.entry_asset, QStringLiteral("0")},
          std::pair{f.entry_risk, QStringLiteral("0")},
          std::pair{f.entry_balance, QStringLiteral("inf")},
          std::pair{f.entry_balance, QStringLiteral("1e400")}}) {
        const QString before = entry->text();
        entry->setText(text);
        QCOMPARE(panel(f), SAFE);
        QCOMPARE(f.result_frame->stale(), ResultsPanel::Stale::NoFigures);
        QCOMPARE(f.find<QLabel>(QStringLiteral("lbl_stale"))->text(),
                 QStringLiteral("No figures for these inputs"));
        QVERIFY(!flagged(entry));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        f.result_frame->copy_lot_size();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("lbl_copied"))->text(),
                 QStringLiteral("Not copied: no figures for these inputs"));
        entry->setText(before);
        QCOMPARE(f.result_frame->stale(), ResultsPanel::Stale::No);
    }
}

// What a hostile clipboard or a file manager brings: a flag or the right
// figures, never a crash and never unmarked figures for other text.
void tst_Edits::bad_input_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<Panel>("after");

    const QString zeros(99'998, QLatin1Char('0'));
    // The field holds its first 32,767 characters, as it shows: a risk of
    // 1e32766 reads as infinite, which gives figures.
    QTest::newRow("paste of 100,000 characters")
        << "paste" << QStringLiteral("1") + zeros + QStringLiteral("x") << true
        << Panel{QStringLiteral("inf"), QStringLiteral("$inf"), QStringLiteral("0"), true};
    // As a stop-loss it gives a lot size that rounds to 0.00.
    QTest::newRow("paste of 100,000 digits as a stop-loss")
        << "paste stop loss" << QStringLiteral("1") + zeros + QStringLiteral("0") << true
        << Panel{QStringLiteral("0.00"), QStringLiteral("$500.00"), QStringLiteral("10"), false};
    QTest::newRow("paste of control characters")
        << "paste" << QStringLiteral("\u0001\u0002\u001B[2J\u007F") << false << SAFE;
    QTest::newRow("paste of a number between control characters")
        << "paste" << QStringLiteral("\u00012\u0002") << false << SAFE;
    QTest::newRow("paste of a number with a newline")
        << "paste" << QStringLiteral("2\n") << true << DANGER;
    QTest::newRow("field emptied with the menu") << "empty" << QString() << false << SAFE;
    QTest::newRow("drop of a file's address only") << "drop url" << QString() << true << SAFE;
    QTest::newRow("drop of a file's address with its text")
        << "drop url and text" << QString() << false << SAFE;
}

void tst_Edits::bad_input()
{
    QFETCH(QString, how);
    QFETCH(QString, payload);
    QFETCH(bool, readable);
    QFETCH(Panel, after);
    AppFixture f;
    f.show();
    QLineEdit *entry = how == QStringLiteral("paste stop loss") ? f.entry_sl : f.entry_risk;
    entry->setFocus();
    entry->selectAll();
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/trader/prices.csv"));
    if (how.startsWith(QStringLiteral("paste"))) {
        QGuiApplication::clipboard()->setText(payload);
        choose_from_menu(entry, QStringLiteral("Paste"));
    } else if (how == QStringLiteral("empty")) {
        choose_from_menu(entry, QStringLiteral("Delete"));
        QCOMPARE(entry->text(), QString());
    } else {
        entry->deselect();
        auto *data = new QMimeData;
        data->setUrls({file});
        if (how == QStringLiteral("drop url and text"))
            data->setText(file.toString());
        drop(entry, data);
    }

    QCOMPARE(panel(f), after);
    QCOMPARE(flagged(entry), !readable);
    QCOMPARE(f.result_frame->stale() == ResultsPanel::Stale::Unreadable, !readable);
}

// The flag stays through a theme change and while the field has focus, and
// the border takes its usual colours once the text reads.
void tst_Edits::flag_survives_theme_and_focus()
{
    AppFixture f;
    f.show();
    f.entry_risk->setFocus();
    QTRY_VERIFY(f.entry_risk->hasFocus());
    f.entry_risk->setText(QStringLiteral("1,5"));
    QVERIFY(flagged(f.entry_risk));
    f.toggle_theme();
    QVERIFY(flagged(f.entry_risk));
    f.entry_sl->setFocus();
    QTRY_VERIFY(f.entry_sl->hasFocus());
    QVERIFY(flagged(f.entry_risk));
    f.entry_risk->setFocus();
    QTRY_VERIFY(f.entry_risk->hasFocus());
    QVERIFY(flagged(f.entry_risk));
    f.entry_risk->setText(QStringLiteral("1.5"));
    QCOMPARE(border_colour(f.entry_risk), QColor(COLOR_GOLD));
    f.entry_sl->setFocus();
    QTRY_VERIFY(f.entry_sl->hasFocus());
    QCOMPARE(border_colour(f.entry_risk), QColor(DARK_BORDER));
}

QTEST_MAIN(tst_Edits)
#include "tst_edits.moc"
