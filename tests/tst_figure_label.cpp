// The results panel's figure label lays its text out once and paints it
// itself: it must size and paint exactly as the QLabel it stands for, for
// the texts the panel shows, the faces it shows them in, dimmed or not.

#include "figure_grid.h"
#include "figure_label.h"
#include "hint_filter.h"
#include "palette.h"
#include "theme.h"

#include <QGridLayout>
#include <QImage>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

using namespace kestrand;

namespace {

// The same text, face, colours and margins on both.
void dress(QLabel *label, const QFont &font, QRgb fg, int margin_below)
{
    label->setFont(font);
    set_background(label, COLOR_NAVY);
    set_foreground(label, fg);
    // The margin counts towards sizeHint(), so both labels need it before their hints are
    // compared.
    label->setContentsMargins(0, 0, 0, margin_below);
}

} // namespace

class tst_FigureLabel : public QObject
{
    Q_OBJECT

private slots:
    void as_a_label_data();
    void as_a_label();
    void new_text_new_size();
    void relayout_only_for_a_new_size();
    void a_caption_as_a_label_data();
    void a_caption_as_a_label();
    void a_new_figure_leaves_no_stale_pixels_data();
    void a_new_figure_leaves_no_stale_pixels();
    void spans_its_cell_as_a_centred_label_data();
    void spans_its_cell_as_a_centred_label();
    void spanning_squeezed_below_its_size();
    void held_passes_on_what_its_column_uses_data();
    void held_passes_on_what_its_column_uses();
};

// Eight figures, each hidden and then shown: 16 rows.
void tst_FigureLabel::as_a_label_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<int>("margin_below");
    QTest::addColumn<QSize>("grown");
    QTest::addColumn<bool>("shown");

    const QFont lots = make_font(36, true);
    const QFont value = make_font(FONT_RESULT_VAL);
    // Shown, a figure is placed from its face's table of glyphs; hidden,
    // by a text layout.
    for (const bool shown : {false, true}) {
        // Hands back the new row so the values can be streamed into it, in the order of the
        // columns above. The suffix keeps the names of the two passes apart.
        const auto row = [shown](const char *name) -> QTestData & {
            return shown ? QTest::addRow("%s, shown", name) : QTest::newRow(name);
        };
        row("lot size") << QStringLiteral("5.00") << lots << 15 << QSize() << shown;
        row("lot size, two digits") << QStringLiteral("10.00") << lots << 15 << QSize() << shown;
        row("risk amount") << QStringLiteral("$1,000.00") << value << 10 << QSize() << shown;
        row("trades left, none") << QStringLiteral("--") << value << 10 << QSize() << shown;
        row("negative") << QStringLiteral("-0.01") << value << 10 << QSize() << shown;
        row("every figure character")
            << QStringLiteral("$-9,876,543.210") << value << 10 << QSize() << shown;
        row("wider and taller than its text")
            << QStringLiteral("$500.00") << value << 10 << QSize(37, 13) << shown;
        row("narrower than its text")
            << QStringLiteral("$10,000.00") << value << 10 << QSize(-30, 0) << shown;
    }
}

void tst_FigureLabel::as_a_label()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(int, margin_below);
    QFETCH(QSize, grown);
    QFETCH(bool, shown);

    QWidget window;
    auto *label = new QLabel(text, &window);
    // Starts from a figure no row uses, so set_figure() below has a new text to take in on every
    // row.
    auto *figure = new FigureLabel(QStringLiteral("0.00"), &window);
    // Shown before the figure is set, so that set_figure() runs on a visible label. In the other
    // rows the window is never shown.
    if (shown) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    figure->set_figure(text);
    // The second round changes only the colour. Text, face and margins stay, so a picture kept
    // from the first round would show up as a mismatch.
    for (QRgb fg : {COLOR_WHITE, qRgb(0x80, 0x8a, 0x9c)}) {
        dress(label, font, fg, margin_below);
        dress(figure, font, fg, margin_below);
        QCOMPARE(figure->sizeHint(), label->sizeHint());
        QCOMPARE(figure->minimumSizeHint(), label->minimumSizeHint());
        QCOMPARE(figure->text(), text);
        QCOMPARE(figure->accessibleName(), text);

        // QSize(-30, 0) takes 30 pixels off the width alone. QSize() holds -1 and -1, not zeros,
        // so those rows take one pixel off each way.
        const QSize size = label->sizeHint() + grown;
        // Squeezed or stretched past its hint by whatever sizes it.
        figure->setMinimumSize(size.boundedTo(figure->minimumSize()));
        // resize() keeps within a widget's minimum and maximum. boundedTo() and expandedTo() take
        // the smaller and the larger of each dimension, so the limits are only ever loosened, just
        // enough to let the size through.
        figure->setMaximumSize(size.expandedTo(figure->maximumSize()));
        label->resize(size);
        figure->resize(size);
        // grab() renders the widget into a pixmap whether or not its window is on screen, so
        // hidden rows are compared in the same way as shown ones.
        const QImage expected = label->grab().toImage();
        const QImage painted = figure->grab().toImage();
        QCOMPARE(painted.size(), expected.size());
        QVERIFY2(painted == expected, qPrintable(text));
    }
}

// Its size follows its text and face, larger and smaller.
void tst_FigureLabel::new_text_new_size()
{
    QWidget window;
    auto *label = new QLabel(&window);
    auto *figure = new FigureLabel(QString(), &window);
    // Longer, shorter, then empty: a size kept from the text before would differ from the label's
    // at one of these steps.
    for (const QString &text :
         {QStringLiteral("5.00"), QStringLiteral("10.00"), QStringLiteral("5.00"), QString()}) {
        label->setText(text);
        figure->set_figure(text);
        QCOMPARE(figure->sizeHint(), label->sizeHint());
    }
    // The loop ends on an empty text, so a figure is put back before the face changes.
    figure->set_figure(QStringLiteral("10.00"));
    label->setText(QStringLiteral("10.00"));
    const QSize before = figure->sizeHint();
    label->setFont(make_font(36, true));
    figure->setFont(make_font(36, true));
    QCOMPARE(figure->sizeHint(), label->sizeHint());
    // Matching the label would also hold if neither hint had moved; this makes sure the larger
    // face really widened the figure.
    QVERIFY(figure->sizeHint().width() > before.width());
    label->setContentsMargins(0, 0, 0, 15);
    figure->setContentsMargins(0, 0, 0, 15);
    QCOMPARE(figure->sizeHint(), label->sizeHint());
}

namespace {

// Counts the events of one type its watched objects get.
class EventCounter : public QObject
{
public:
    EventCounter(QEvent::Type type, QObject *parent)
        : QObject(parent)
        , m_type(type)
    {}
    // Open to the tests, which set it back to zero between steps.
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a match and 0 otherwise.
        count += event->type() == m_type;
        // Passes the event on. Swallowing a layout request or a paint would change the very
        // behaviour being counted.
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace

// Centred in a layout, as in the panel: a figure as wide as the last one
// leaves the layouts alone; a wider or narrower one is laid out again, centred.
void tst_FigureLabel::relayout_only_for_a_new_size()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *figure = new FigureLabel(QStringLiteral("0.00"), &window);
    figure->setFont(make_font(36, true));
    figure->setContentsMargins(0, 0, 0, 15);
    layout->addWidget(figure, 0, Qt::AlignCenter);
    figure->set_figure(QStringLiteral("5.00"));
    window.resize(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Delivers what showing the window left pending, which would otherwise be counted against the
    // first new figure.
    QCoreApplication::processEvents();
    // Watches the window, not the figure: a child whose size hint changes has the request sent to
    // its parent, which holds the layout. The window owns the counter.
    auto *requests = new EventCounter(QEvent::LayoutRequest, &window);
    window.installEventFilter(requests);

    const QRect five = figure->geometry();
    // Relies on the face giving 5 and 6 the same width, so the hint stays as it was.
    figure->set_figure(QStringLiteral("6.00"));
    QCoreApplication::processEvents();
    QCOMPARE(requests->count, 0);
    QCOMPARE(figure->geometry(), five);
    QCOMPARE(figure->text(), QStringLiteral("6.00"));

    for (const QString &text : {QStringLiteral("10.00"), QStringLiteral("5.00")}) {
        // Each text is counted by itself: one request for growing to 10.00, one for shrinking to
        // 5.00.
        requests->count = 0;
        figure->set_figure(text);
        QCoreApplication::processEvents();
        QCOMPARE(requests->count, 1);
        // A plain label made afresh with the figure's face and margins gives the size the layout
        // should have settled on.
        QLabel label(text);
        label.setFont(figure->font());
        label.setContentsMargins(figure->contentsMargins());
        QCOMPARE(figure->size(), label.sizeHint());
        // center() rounds down, so a window 400 wide has its middle at 199. A centred figure gives
        // 199 too, whether its width is odd or even.
        QCOMPARE(figure->geometry().center().x(), window.rect().center().x());
    }
    // After going wider and back, the figure has to land on exactly the rectangle it began with.
    QCOMPARE(figure->geometry(), five);
}

// The captions and the danger banner: never given a figure, they take the
// size their layout gives them, and the banner is centred both ways. An odd
// width leaves half a pixel either side of the centred text.
void tst_FigureLabel::a_caption_as_a_label_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    // The rows wrap their values in Qt::Alignment because a bare Qt::AlignCenter is of another
    // type, Qt::AlignmentFlag, and would not fit the column.
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<QSize>("grown");

    const QFont caption = make_font(FONT_RESULT_LABEL);
    const QFont banner = make_emoji_font(10, true);
    // The alignment a QLabel has by default.
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("caption") << QStringLiteral("RISK AMOUNT") << caption << left << QMargins()
                             << QSize();
    QTest::newRow("caption, wider than its text")
        << QStringLiteral("LOT SIZE") << caption << left << QMargins() << QSize(40, 3);
    QTest::newRow("banner, as wide as the panel")
        << QStringLiteral("⚠️ CRITICAL RISK DETECTED") << banner
        << Qt::Alignment(Qt::AlignCenter) << QMargins(0, 2, 0, 2) << QSize(140, 0);
    // The 140 pixels above split into 70 a side; 141 makes 70.5, so the text's start must round as
    // QLabel's does. The extra pixel of height tests the same vertically.
    QTest::newRow("banner, an odd width")
        << QStringLiteral("⚠️ CRITICAL RISK DETECTED") << banner
        << Qt::Alignment(Qt::AlignCenter) << QMargins(0, 2, 0, 2) << QSize(141, 1);
    QTest::newRow("banner, at its hint")
        << QStringLiteral("⚠️ CRITICAL RISK DETECTED") << banner
        << Qt::Alignment(Qt::AlignCenter) << QMargins(0, 2, 0, 2) << QSize();
    // Painted by QLabel itself.
    QTest::newRow("aligned right")
        << QStringLiteral("TRADES LEFT") << caption
        << Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter) << QMargins() << QSize(30, 0);
}

void tst_FigureLabel::a_caption_as_a_label()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    QFETCH(Qt::Alignment, alignment);
    QFETCH(QMargins, margins);
    QFETCH(QSize, grown);

    QWidget window;
    auto *label = new QLabel(text, &window);
    auto *caption = new FigureLabel(text, &window);
    // These setters are not virtual and are called through QLabel, so the caption is set up
    // exactly as a plain label would be.
    for (QLabel *each : {label, static_cast<QLabel *>(caption)}) {
        each->setFont(font);
        set_background(each, COLOR_DANGER);
        set_foreground(each, COLOR_WHITE);
        each->setAlignment(alignment);
        each->setContentsMargins(margins);
    }
    QCOMPARE(caption->sizeHint(), label->sizeHint());
    QCOMPARE(caption->minimumSizeHint(), label->minimumSizeHint());
    const QSize size = label->sizeHint() + grown;
    label->resize(size);
    caption->resize(size);
    // Kept for the last check, which needs the picture in the old colour.
    const QImage expected = label->grab().toImage();
    QCOMPARE(caption->grab().toImage(), expected);
    // A new colour is painted, from the same layout.
    set_background(label, COLOR_NAVY);
    set_background(caption, COLOR_NAVY);
    QCOMPARE(caption->grab().toImage(), label->grab().toImage());
    // Label and caption would also agree if neither had taken the new colour; this rules that out.
    QVERIFY(caption->grab().toImage() != expected);
}

// Centred on the panel's colour as in the panel, a figure follows another
// that was on screen: what the window shows is what painting it afresh
// shows, however little of it was painted again. The same figure again
// paints nothing.
void tst_FigureLabel::a_new_figure_leaves_no_stale_pixels_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<bool>("painted");
    QTest::addColumn<bool>("placed");

    const QFont lots = make_font(36, true);
    const QFont value = make_font(FONT_RESULT_VAL);
    // The figure before was shaped by a text layout (set before the label
    // was shown), or placed from its face's table (set since).
    for (const bool placed : {false, true}) {
        const auto row = [placed](const char *name) -> QTestData & {
            return placed ? QTest::addRow("%s, placed", name) : QTest::newRow(name);
        };
        row("one digit of the lot size")
            << QStringLiteral("6.00") << QStringLiteral("7.00") << lots << true << placed;
        row("every digit") << QStringLiteral("1.23") << QStringLiteral("8.96") << lots << true
                           << placed;
        row("a digit of the risk amount")
            << QStringLiteral("$600.00") << QStringLiteral("$700.00") << value << true << placed;
        row("the last digit, a one") << QStringLiteral("$1,000.07") << QStringLiteral("$1,000.01")
                                     << value << true << placed;
        row("wider") << QStringLiteral("5.00") << QStringLiteral("10.00") << lots << true << placed;
        row("narrower") << QStringLiteral("$1,000.00") << QStringLiteral("$500.00") << value << true
                        << placed;
        row("no trades left any more")
            << QStringLiteral("2") << QStringLiteral("--") << value << true << placed;
        row("a sign") << QStringLiteral("0.50") << QStringLiteral("-0.50") << value << true
                      << placed;
        // Letters are no figure characters: shaped, not placed.
        row("a text of the same width the table does not serve")
            << QStringLiteral("88") << QStringLiteral("NN") << value << true << placed;
        row("nothing") << QStringLiteral("5.00") << QString() << lots << false << placed;
        row("the same figure") << QStringLiteral("5.00") << QStringLiteral("5.00") << lots << false
                               << placed;
    }
}

void tst_FigureLabel::a_new_figure_leaves_no_stale_pixels()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QFont, font);
    QFETCH(bool, painted);
    QFETCH(bool, placed);

    QWidget window;
    set_background(&window, COLOR_NAVY);
    auto *layout = new QVBoxLayout(&window);
    auto *figure = new FigureLabel(before, &window);
    dress(figure, font, COLOR_WHITE, 10);
    layout->addWidget(figure, 0, Qt::AlignCenter);
    figure->set_figure(before);
    window.resize(300, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (placed) {
        figure->set_figure(QString());
        figure->set_figure(before);
    }
    QCoreApplication::processEvents();
    auto *paints = new EventCounter(QEvent::Paint, &window);
    figure->installEventFilter(paints);

    figure->set_figure(after);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(figure->text(), after);
    QCOMPARE(paints->count > 0, painted);
    // Again and again: from the second time on, the glyphs are copied as
    // they were blended the first.
    for (int change = 0; change < 5; ++change) {
        const QImage shown = window.screen()
                                 ->grabWindow(window.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), fresh.size());
        QVERIFY2(shown == fresh, qPrintable(QStringLiteral("change %1").arg(change)));
        figure->set_figure(change % 2 ? after : before);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

namespace {

// The results panel's arrangement in small: a lot size across two columns,
// a risk amount under its caption in the first, a caption in the second.
// Added as centred labels, or as figures spanning their cells.
struct Panel
{
    Panel(bool spanning, const QString &caption, const QFont &caption_font, Qt::Alignment alignment)
    {
        set_background(&window, COLOR_NAVY);
        QGridLayout *grid = spanning ? new FigureGrid(&window) : new QGridLayout(&window);
        grid->setSpacing(0);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        lots = new FigureLabel(QStringLiteral("0.00"), &window);
        dress(lots, make_font(36, true), COLOR_WHITE, 15);
        risk = new FigureLabel(QStringLiteral("$0.00"), &window);
        dress(risk, make_font(FONT_RESULT_VAL), COLOR_WHITE, 10);
        lots->setAlignment(alignment);
        risk->setAlignment(alignment);
        auto *risk_caption = new QLabel(caption, &window);
        auto *fails_caption = new QLabel(QStringLiteral("TRADES LEFT"), &window);
        dress(risk_caption, caption_font, COLOR_GOLD, 0);
        dress(fails_caption, make_font(FONT_RESULT_LABEL), COLOR_GOLD, 0);
        if (auto *figures = qobject_cast<FigureGrid *>(grid)) {
            figures->add_figure(lots, 0, 0, 1, 2);
            figures->add_figure(risk, 2, 0);
        } else {
            grid->addWidget(lots, 0, 0, 1, 2, Qt::AlignCenter);
            grid->addWidget(risk, 2, 0, Qt::AlignCenter);
        }
        grid->addWidget(risk_caption, 1, 0, Qt::AlignCenter);
        grid->addWidget(fails_caption, 1, 1, Qt::AlignCenter);
    }

    void show(const QString &lots_text, const QString &risk_text)
    {
        lots->set_figure(lots_text);
        risk->set_figure(risk_text);
    }

    QWidget window;
    FigureLabel *lots = nullptr;
    FigureLabel *risk = nullptr;
};

// A figure before and after.
QStringList two(const char *before, const char *after)
{
    return {QString::fromLatin1(before), QString::fromLatin1(after)};
}

} // namespace

// Spanning its cell, a figure shows where a label of its size centred in
// that cell shows it, at its old width and its new, on screen as painted
// afresh. A new width moves and resizes no widget, and the grid is laid out
// again only when the figure is wider than the other items of its columns.
void tst_FigureLabel::spans_its_cell_as_a_centred_label_data()
{
    QTest::addColumn<QStringList>("lots");
    QTest::addColumn<QStringList>("risk");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QFont>("caption_font");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("laid_out");
    QTest::addColumn<int>("alignment");

    const QString caption = QStringLiteral("RISK AMOUNT PER TRADE");
    const QFont small = make_font(FONT_RESULT_LABEL);
    const QFont value = make_font(FONT_RESULT_VAL);
    const QString risk{QStringLiteral("$50.00")};
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("a lot size as wide") << two("5.00", "6.00") << QStringList{risk, risk} << caption
                                        << small << 400 << false << left;
    QTest::newRow("a wider lot size") << two("5.00", "10.00") << QStringList{risk, risk} << caption
                                      << small << 400 << false << left;
    QTest::newRow("a narrower lot size") << two("10.00", "5.00") << QStringList{risk, risk}
                                         << caption << small << 400 << false << left;
    QTest::newRow("a lot size wider than the columns")
        << two("5.00", "1,234,567.00") << QStringList{risk, risk} << caption << small << 420 << true
        << left;
    QTest::newRow("a wider risk amount, within its caption")
        << two("5.00", "5.00") << two("$5.00", "$50.00") << caption << small << 400 << false
        << left;
    QTest::newRow("a wider risk amount, past its caption")
        << two("5.00", "5.00") << two("$50.00", "$5,000.00") << QStringLiteral("RISK") << small
        << 400 << true << left;
    QTest::newRow("a narrower risk amount, past its caption")
        << two("5.00", "5.00") << two("$5,000.00", "$50.00") << QStringLiteral("RISK") << small
        << 400 << true << left;
    // A caption in the figures' face, as wide as a risk amount: a risk
    // amount as wide leaves the grid alone, a wider one does not.
    QTest::newRow("a risk amount as wide as its caption")
        << two("5.00", "5.00") << two("$50.00", "$5,000.00") << QStringLiteral("$5,000.00") << value
        << 400 << false << left;
    QTest::newRow("a risk amount just past its caption")
        << two("5.00", "5.00") << two("$50.00", "$50,000.00") << QStringLiteral("$5,000.00")
        << value << 400 << true << left;
    // Letters are shaped, not placed: an infinite input shows "inf".
    QTest::newRow("figures to letters")
        << two("5.00", "inf") << two("$50.00", "$inf") << caption << small << 400 << false << left;
    QTest::newRow("letters to figures") << two("-inf", "10.00") << two("$-inf", "$5.00") << caption
                                        << small << 400 << false << left;
    // Wider than half the grid: the columns are no longer even.
    QTest::newRow("a risk amount wider than half")
        << two("5.00", "5.00") << two("$50.00", "$1,234,567,890.00") << QStringLiteral("RISK")
        << small << 260 << true << left;
    // Aligned otherwise, a figure is painted as QLabel paints it.
    QTest::newRow("aligned right, painted as a label")
        << two("5.00", "10.00") << two("$50.00", "$5,000.00") << caption << small << 400 << false
        << int(Qt::AlignRight | Qt::AlignVCenter);
}

void tst_FigureLabel::spans_its_cell_as_a_centred_label()
{
    QFETCH(QStringList, lots);
    QFETCH(QStringList, risk);
    QFETCH(QString, caption);
    QFETCH(QFont, caption_font);
    QFETCH(int, width);
    QFETCH(bool, laid_out);
    QFETCH(int, alignment);

    Panel spanning(true, caption, caption_font, Qt::Alignment(alignment));
    Panel centred(false, caption, caption_font, Qt::Alignment(alignment));
    for (Panel *panel : {&spanning, &centred}) {
        panel->show(lots[0], risk[0]);
        panel->window.resize(width, 200);
        panel->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel->window));
        // Set again once shown, placed from the face's table, as in the
        // window.
        panel->show(QString(), QString());
        panel->show(lots[0], risk[0]);
    }
    QCoreApplication::processEvents();
    const auto shown = [](Panel &panel) {
        return panel.window.screen()
            ->grabWindow(panel.window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto fresh = [](Panel &panel) {
        return panel.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QCOMPARE(spanning.window.size(), centred.window.size());
    QVERIFY(fresh(spanning) == fresh(centred));
    const QRect lots_cell = spanning.lots->geometry();
    const QRect risk_cell = spanning.risk->geometry();
    QCOMPARE(lots_cell.width(), spanning.window.layout()->contentsRect().width());

    auto *requests = new EventCounter(QEvent::LayoutRequest, &spanning.window);
    spanning.window.installEventFilter(requests);
    auto *moves = new EventCounter(QEvent::Move, &spanning.window);
    auto *resizes = new EventCounter(QEvent::Resize, &spanning.window);
    for (FigureLabel *figure : {spanning.lots, spanning.risk}) {
        figure->installEventFilter(moves);
        figure->installEventFilter(resizes);
    }
    for (Panel *panel : {&spanning, &centred})
        panel->show(lots[1], risk[1]);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(requests->count > 0, laid_out);
    if (!laid_out) {
        QCOMPARE(moves->count, 0);
        QCOMPARE(resizes->count, 0);
        QCOMPARE(spanning.lots->geometry(), lots_cell);
        QCOMPARE(spanning.risk->geometry(), risk_cell);
    }
    QCOMPARE(spanning.window.size(), centred.window.size());
    const QImage expected = fresh(centred);
    QVERIFY(fresh(spanning) == expected);
    QVERIFY(shown(spanning) == expected);
}

// Its grid given less room than it asks, as a window's layout may give a
// part while the window is fitted to a short screen: the figure gets the
// room there is, none at the least, and no size Qt refuses.
void tst_FigureLabel::spanning_squeezed_below_its_size()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QWidget window;
    auto *part = new QWidget(&window);
    auto *grid = new FigureGrid(part);
    auto *figure = new FigureLabel(QStringLiteral("0.00"), part);
    dress(figure, make_font(36, true), COLOR_WHITE, 15);
    grid->add_figure(figure, 0, 0);
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    figure->set_figure(QStringLiteral("10.00"));
    for (const QSize room : {QSize(250, 10), QSize(20, 150), QSize(3, 3), QSize(250, 150)}) {
        part->setGeometry(QRect(QPoint(0, 0), room));
        QCoreApplication::processEvents();
        QVERIFY(figure->width() >= 0 && figure->height() >= 0);
        QVERIFY(figure->height() <= figure->sizeHint().height());
    }
    QCOMPARE(figure->size(),
             QSize(part->layout()->contentsRect().width(), figure->sizeHint().height()));
}

void tst_FigureLabel::held_passes_on_what_its_column_uses_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("passed_on");
    QTest::newRow("a wider text") << "wider" << false;
    QTest::newRow("a narrower text") << "narrower" << false;
    QTest::newRow("a taller face") << "taller" << true;
    QTest::newRow("a wider minimum") << "minimum" << true;
}

// A widget held by a HintFilter in a column: its own layout runs for every
// change of its items, but the column is laid out again only when what it
// uses changes, the held widget's height or minimum. The held widget fills
// its holder, and its items are placed as they would be unheld.
void tst_FigureLabel::held_passes_on_what_its_column_uses()
{
    QFETCH(QString, change);
    QFETCH(bool, passed_on);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *holder = new HintFilter(&window);
    auto *held = new QWidget;
    auto *row = new QHBoxLayout(held);
    // Room for a wider text, as the panel makes for the widest risk amount.
    auto *text = new QLabel(QStringLiteral("$500.00"), held);
    text->setMinimumWidth(150);
    row->addWidget(text, 0, Qt::AlignCenter);
    holder->hold(held);
    column->addWidget(new QLabel(QStringLiteral("above")));
    column->addWidget(holder);
    column->addWidget(new QLabel(QStringLiteral("below")));
    column->addStretch();
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);
    auto *requests = new EventCounter(QEvent::LayoutRequest, &window);
    window.installEventFilter(requests);

    if (change == QLatin1String("wider"))
        text->setText(QStringLiteral("$100,000.00"));
    else if (change == QLatin1String("narrower"))
        text->setText(QStringLiteral("$5.00"));
    else if (change == QLatin1String("taller"))
        text->setFont(make_font(30, true));
    else
        text->setMinimumWidth(400);
    // The column's request comes once the held widget's layout has run.
    QTest::qWait(20);

    QCOMPARE(requests->count > 0, passed_on);
    QCOMPARE(held->geometry(), holder->rect());
    QCOMPARE(holder->height(), held->sizeHint().height());
    QCOMPARE(text->size(), text->sizeHint().expandedTo(text->minimumSize()));
    QCOMPARE(text->geometry().center().x(), held->rect().center().x());
    QVERIFY(text->width() >= text->fontMetrics().horizontalAdvance(text->text()));
    if (change == QLatin1String("minimum"))
        QVERIFY(window.minimumWidth() >= 400);
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is declared in
// this source file, not in a header.
QTEST_MAIN(tst_FigureLabel)
#include "tst_figure_label.moc"
