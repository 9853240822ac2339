/*
 * Checks the path from typed text to panel text: reading a number, formatting it, and working out
 * lots, risk amount and trades left. Functions ending in _data fill tables of rows, and the slot
 * of the same name fetches one row per run. Parsed values are compared bit for bit with written
 * constants or with strtod, and formatted text with std::to_chars. Random inputs come from fixed
 * seeds, so a failure comes back on the next run. Locale is shared process state: tests expect the
 * C locale, and the German test must put back what it changes.
 */
#include "position_size.h"

#include <QLocale>
#include <QTest>

#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <utility>

using namespace kestrand::calc;

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// 2^-1074, about 4.94e-324. This is far below numeric_limits::min(), which is the smallest normal
// double.
constexpr double DENORM_MIN = std::numeric_limits<double>::denorm_min();
constexpr double MAX = std::numeric_limits<double>::max();

// Borrows the bytes without copying, so the array has to outlive the view. The length comes from
// size(), not from a terminator, which lets texts with embedded NULs reach the parser whole.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Equal to the last bit, so +0 and -0 differ; any two NaNs match.
bool identical(double a, double b)
{
    // A NaN never equals itself, and its sign and payload bits may differ between two sources, so
    // neither == nor a bit comparison would do here.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// 17 significant digits tell any two different doubles apart, so a mismatch in the last bit still
// shows in a failure message. The suffix does the same for the sign of zero.
QByteArray describe(double v)
{
    return QByteArray::number(v, 'g', 17) + (std::signbit(v) && v == 0 ? " (-0)" : "");
}

// The C library's reading in the C locale, whatever the process locale is:
// the reference for decimal forms (without underscores).
double strtod_c(const QByteArray &text)
{
#ifdef _WIN32
    // MinGW-w64's own strtod, correctly rounded. The process stays in the C
    // locale: Qt sets no C library locale on Windows.
    return std::strtod(text.constData(), nullptr);
#else
    // Created on the first call and kept for the life of the process, because the random tests
    // come through here hundreds of thousands of times.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    // Passing the locale explicitly leaves the process locale neither read nor changed.
    return strtod_l(text.constData(), nullptr, c_locale);
#endif
}

// Works on its own copy, so the caller keeps the text with underscores for the parser. strtod
// stops at the first underscore and would read "1_000" as 1.
QByteArray without_underscores(QByteArray text)
{
    return text.replace('_', QByteArray());
}

// UTF-8 bytes, two for this character and three for the next. Row sizes built with repeated()
// count these bytes, not characters.
const QByteArray NBSP = "\xc2\xa0";
const QByteArray IDEOGRAPHIC_SPACE = "\xe3\x80\x80";

// The value of 1e300 and of the largest double, digit for digit.
const QByteArray E300_DIGITS =
    "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371"
    "3750804478640437044438328838781769425232353604305756447921847867069828483872009265758037"
    "3783023379478809005936895323497079994508111903896764088007465274278014249457925878882005"
    "6842838115669472196386865459400540160";
const QByteArray MAX_DIGITS =
    "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895"
    "5863276687817154045895351438246423432132688946418276846754670353751698604991057655128207"
    "6245490090389328944075868508455133942304583236903222948165808559332123348274797826204144"
    "723168738177180919299881250404026184124858368";

} // namespace

// Qt Test runs the private slots in the order declared here. Several slots have the same name as
// the function they test and hide it inside the class, so those calls are written with the full
// kestrand::calc:: prefix.
class tst_Calc : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. The German test changes this default and sets it back to
    // the same value.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void parse_number_data();
    void parse_number();
    void parse_number_matches_strtod_data();
    void parse_number_matches_strtod();
    void parse_number_matches_strtod_on_random_decimals();
    void parse_number_matches_strtod_on_typed_amounts();
    void parse_number_ignores_german_locale();
    void parse_number_megabyte_inputs_data();
    void parse_number_megabyte_inputs();

    void format_two_decimals_data();
    void format_two_decimals();
    void format_whole_data();
    void format_whole();
    void format_matches_to_chars_data();
    void format_matches_to_chars();

    void calculate_data();
    void calculate();
    void compute_trades_left_is_never_negative_zero();
};

void tst_Calc::parse_number_data()
{
    // Rows must stream their values in this order and with exactly these types, since QFETCH looks
    // columns up by name and checks the type.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("expected");

    auto accept = [](const char *name, const QByteArray &text, double value) {
        QTest::newRow(name) << text << true << value;
    };
    // The 0.0 only fills the column; parse_number() compares the value for accepted rows alone.
    auto reject = [](const char *name, const QByteArray &text) {
        QTest::newRow(name) << text << false << 0.0;
    };

    accept("integer", "100000", 100000);
    accept("decimal", "0.5", 0.5);
    accept("trailing point", "5.", 5);
    accept("leading point", ".5", 0.5);
    accept("plus sign", "+2", 2);
    accept("minus sign", "-1", -1);
    // The minus sign has to survive on zero: identical() would fail this row if the parser
    // returned +0.
    accept("negative zero", "-0", -0.0);
    accept("leading zeros", "007.50", 7.5);
    accept("exponent", "1e6", 1e6);
    accept("exponent upper case signed", "2.5E-3", 2.5e-3);
    accept("exponent plus", "1e+2", 100);
    accept("exponent after trailing point", "5.e1", 50);
    accept("exponent after leading point", ".5e1", 5);
    accept("underscore in integer", "1_000", 1000);
    accept("underscores in integer", "1_0_0_0", 1000);
    accept("underscore in fraction", "1.5_5", 1.55);
    accept("underscore in exponent", "1e1_0", 1e10);
    // Without underscores this is -12.34e-01, which is -1.234. One underscore is allowed between
    // two digits in the integer, fraction and exponent parts alike.
    accept("underscores everywhere", "-1_2.3_4e-0_1", -1.234);
    // Every white-space character a paste can bring, around a number.
    const std::pair<const char *, QByteArray> spaces[] = {
        {"tab", "\t"},
        {"line feed", "\n"},
        {"vertical tab", "\v"},
        {"form feed", "\f"},
        {"return", "\r"},
        {"space", " "},
        {"U+001C", "\x1c"},
        {"U+001D", "\x1d"},
        {"U+001E", "\x1e"},
        {"U+001F", "\x1f"},
        {"U+0085", "\xc2\x85"},
        {"U+00A0", "\xc2\xa0"},
        {"U+1680", "\xe1\x9a\x80"},
        {"U+2000", "\xe2\x80\x80"},
        {"U+200A", "\xe2\x80\x8a"},
        {"U+2028", "\xe2\x80\xa8"},
        {"U+2029", "\xe2\x80\xa9"},
        {"U+202F", "\xe2\x80\xaf"},
        {"U+205F", "\xe2\x81\x9f"},
        {"U+3000", "\xe3\x80\x80"},
    };
    // One space before and two after, so trimming has to repeat and has to work from both ends.
    // For multi-byte characters the trailing side means recognising the sequence backwards or by
    // position, not by its first byte.
    for (const auto &[name, space] : spaces)
        QTest::addRow("white space %s", name) << space + "5" + space + space << true << 5.0;
    accept("mixed white space", " " + NBSP + "\t" + IDEOGRAPHIC_SPACE + "-2.5\n" + NBSP, -2.5);
    accept("inf", "inf", INF);
    accept("INF", "INF", INF);
    accept("Infinity", "Infinity", INF);
    accept("signed mixed-case infinity", "-iNfInItY", -INF);
    accept("plus inf", "+inf", INF);
    accept("nan", "nan", NaN);
    accept("NaN", "NaN", NaN);
    accept("minus nan", "-nan", NaN);
    accept("padded inf", " inf" + NBSP, INF);
    // Out-of-range numbers are still numbers: they become infinity or zero with the sign kept,
    // rather than being rejected.
    accept("overflow", "1e400", INF);
    accept("negative overflow", "-1e400", -INF);
    accept("underflow", "1e-400", 0.0);
    accept("negative underflow", "-1e-400", -0.0);
    // The exponent is larger than a 64-bit integer can hold, so a parser that accumulates it must
    // saturate instead of wrapping round to a small or negative value.
    accept("huge exponent", "1e99999999999999999999", INF);
    accept("huge negative exponent", "1e-99999999999999999999", 0.0);
    // Zero digits win over any exponent; deciding from the exponent alone would give infinity.
    accept("zero with huge exponent", "0e99999999999999999999", 0.0);
    // The digits and the exponent have to be weighed together. 0.0001e313 is 1e309, above the
    // largest double, while 100000e-330 in the next row is 1e-325, below half the smallest
    // subnormal.
    accept("fraction overflow", "0.0001e313", INF);
    accept("integer digits underflow", "100000e-330", 0.0);
    accept("largest double", "1.7976931348623157e308", MAX);
    // The limit lies halfway between the largest double and 2^1024, at about
    // 1.79769313486231581e308. This text is just below it and rounds down; the next one, ending in
    // 59, is above it and becomes infinity.
    accept("rounds down to largest double", "1.7976931348623158e308", MAX);
    accept("just too large", "1.7976931348623159e308", INF);
    accept("smallest subnormal", "5e-324", DENORM_MIN);
    // Half the smallest subnormal is about 2.47e-324. 3e-324 lies above that and rounds up, 2e-324
    // lies below and rounds to zero.
    accept("rounds up to smallest subnormal", "3e-324", DENORM_MIN);
    accept("rounds down to zero", "2e-324", 0.0);
    accept("just above half the smallest subnormal", "2.4703282292062328e-324", DENORM_MIN);

    reject("empty", "");
    reject("white space only", " \t" + NBSP + IDEOGRAPHIC_SPACE);
    reject("sign only", "-");
    // A comma is refused in either role, since "1,000" could mean a thousand or one.
    reject("thousands comma", "1,000");
    reject("decimal comma", "1,5");
    reject("percent", "5%");
    // strtod would accept this row, the next one and "nan(1)" further down, so the parser's
    // grammar is deliberately narrower than that of the function it is compared with.
    reject("hexadecimal", "0x10");
    reject("hexadecimal float", "0x1p3");
    // An underscore needs a digit directly on both sides. That rules out doubled ones and those
    // beside a point, a sign, an exponent mark or either end of the text.
    reject("double underscore", "1__0");
    reject("leading underscore", "_1");
    reject("trailing underscore", "1_");
    reject("underscore after point", "1._5");
    reject("underscore before point", "1_.5");
    reject("underscore before exponent", "1_e5");
    reject("underscore after exponent mark", "1e_5");
    reject("underscore after sign", "-_1");
    reject("point alone", ".");
    reject("signed point", "-.");
    reject("exponent alone", "e5");
    reject("point and exponent", ".e5");
    reject("exponent without digits", "1e");
    reject("exponent sign without digits", "1e+");
    reject("fractional exponent", "1e2.5");
    reject("two exponents", "1e2e3");
    reject("two points", "1.2.3");
    // White space is dropped at the ends only; inside a number, or between sign and digits, it
    // makes the text unreadable.
    reject("internal space", "1 000");
    reject("space after sign", "- 1");
    reject("no-break space inside", "1" + NBSP + "000");
    reject("two signs", "+-1");
    reject("sign in the middle", "1+2");
    reject("letters", "abc");
    reject("trailing letter", "5x");
    reject("truncated word", "infinit");
    reject("word with extra letter", "infinityy");
    reject("word with underscore", "in_f");
    reject("nan with payload", "nan(1)");
    // Characters that look like digits, signs or spaces but are none of them.
    const std::pair<const char *, QByteArray> lookalikes[] = {
        {"full-width 5", "\xef\xbc\x95"},
        {"arabic-indic 5", "\xd9\xa5"},
        {"U+2212 minus sign", "\xe2\x88\x92"},
        {"U+200B zero-width space", "\xe2\x80\x8b"},
        {"U+180E mongolian vowel separator", "\xe1\xa0\x8e"},
        {"U+FEFF byte order mark", "\xef\xbb\xbf"},
        {"truncated no-break space", "\xc2"},
        {"lone continuation byte", "\xa0"},
    };
    // Each sequence is tried on both sides, since the start and the end of a text are trimmed
    // separately. The byte 0xA0 alone is a no-break space in Latin-1 but not in UTF-8, so it must
    // not be trimmed.
    for (const auto &[name, text] : lookalikes) {
        QTest::addRow("%s before a number", name) << text + "5" << false << 0.0;
        QTest::addRow("%s after a number", name) << "5" + text << false << 0.0;
    }
    // The first two bytes of U+2000 followed by a digit where the third belongs. The pieces are
    // separate literals because "\x800" would be read as a single escape.
    reject("en quad cut short before a digit", "5" + QByteArray("\xe2\x80") + "0");
    // Three bytes: '1', NUL, '2'. A parser that treated the text as a C string would stop early
    // and accept 1.
    reject("embedded NUL", QByteArray("12").insert(1, '\0'));
    // The explicit length keeps the NUL; built from the pointer alone, the array would end before
    // it and hold a valid "5".
    reject("trailing NUL", QByteArray("5\0", 2));
}

void tst_Calc::parse_number()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QFETCH(double, expected);

    const std::optional<double> value = kestrand::calc::parse_number(view(text));
    // QCOMPARE leaves the function on a mismatch, so the dereference below is reached only with a
    // value present.
    QCOMPARE(value.has_value(), accepted);
    if (accepted)
        QVERIFY2(identical(*value, expected), describe(*value).constData());
}

// Only texts are listed, because the expected value is computed by strtod_c() at run time. They
// carry no sign, as the test adds a minus itself.
void tst_Calc::parse_number_matches_strtod_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("pi to 36 digits") << QByteArray("3.14159265358979323846264338327950288");
    QTest::newRow("tenth") << QByteArray("0.1");
    QTest::newRow("1e23") << QByteArray("1e23");
    // 2^53 + 1 has no double of its own and lies midway between 9007199254740992 and
    // 9007199254740994; the tie goes to the first, whose last bit is even.
    QTest::newRow("halfway above 2^53 ties to even") << QByteArray("9007199254740993");
    // The final 1 after a thousand zeros breaks the tie above, so the result is 9007199254740994.
    // Cutting the digits off at some fixed count without noting what was dropped would give
    // 9007199254740992.
    QTest::newRow("just above halfway after many digits")
        << QByteArray("9007199254740993." + QByteArray(1000, '0') + "1");
    QTest::newRow("smallest normal") << QByteArray("2.2250738585072014e-308");
    QTest::newRow("largest subnormal") << QByteArray("2.2250738585072009e-308");
    QTest::newRow("subnormal") << QByteArray("1e-310");
    QTest::newRow("800 nines") << QByteArray("0." + QByteArray(800, '9'));
    // The zeros and the exponent nearly cancel: 123 times 10^-403 times 10^420 is 1.23e19. The
    // next row does the same from the other side and comes to 1.23e-18.
    QTest::newRow("many leading fraction zeros")
        << QByteArray("0." + QByteArray(400, '0') + "123e420");
    QTest::newRow("many trailing integer zeros")
        << QByteArray("123" + QByteArray(400, '0') + "e-420");
    // A tie between zero and the smallest subnormal goes to zero, the even one. Telling it from a
    // value slightly above takes every digit.
    QTest::newRow("exact tie at half the smallest subnormal")
        << QByteArray("2.4703282292062327208828439643411068618252990130716238221279284125033775363"
                      "5104375932649918180817996189898282347722858865463328355177969898199387398"
                      "0053909390631503565951557022639229085839244910518443593180284993653615250"
                      "0319370457678249219365623669863658480757001585769269903706311928279558551"
                      "3329278343384093519780155312465972635795746227664652728272200563740064854"
                      "9997709659947045402082816622623785739345073633900796776193057750674017632"
                      "4673600968951340535537458516661134223766678604162159680461914467291840300"
                      "5300575308490487653917113865916462395249126236538818796362393732804238910"
                      "1867234849766823508986338858792562830275599565752445550725518931369083625"
                      "4779186948667994968324049705821028513185451396213837722826145437693412532"
                      "098591327667236328125e-324");
    QTest::newRow("underscores") << QByteArray("1_234_567.890_123e-1_0");
    // Where a whole number of digits and a power of ten stop being exact.
    QTest::newRow("2^53") << QByteArray("9007199254740992");
    // 2^53 and 10^4 are both exact doubles, so a single division rounds correctly. The digits of
    // the next row, 2^53 + 1, no longer fit a double exactly, and converting them first could
    // round twice.
    QTest::newRow("digits of 2^53 with a point") << QByteArray("900719925474.0992");
    QTest::newRow("digits of 2^53 + 1 with a point") << QByteArray("900719925474.0993");
    QTest::newRow("22 digits after the point") << QByteArray("0.0000000000000000000007");
    // 10^22 is the largest power of ten that a double holds exactly. With 23 digits after the
    // point the divisor itself would already be rounded.
    QTest::newRow("23 digits after the point") << QByteArray("0.00000000000000000000007");
    QTest::newRow("2^53 over 10^22") << QByteArray("0.0000009007199254740992");
    QTest::newRow("many leading zeros") << QByteArray(QByteArray(300, '0') + "12.5");
}

void tst_Calc::parse_number_matches_strtod()
{
    QFETCH(QByteArray, text);
    // Running each text with and without a minus also checks that rounding is symmetric and that
    // results of zero keep their sign.
    for (const QByteArray &signed_text : {text, "-" + text}) {
        const std::optional<double> value = kestrand::calc::parse_number(view(signed_text));
        QVERIFY(value);
        const double reference = strtod_c(without_underscores(signed_text));
        QVERIFY2(identical(*value, reference),
                 (describe(*value) + " != strtod " + describe(reference)).constData());
    }
}

void tst_Calc::parse_number_matches_strtod_on_random_decimals()
{
    // The standard fixes the output of this engine for a given seed, and the remainders below
    // avoid the library's distributions, whose results may differ between implementations.
    std::mt19937_64 random(20240611);
    auto digits = [&random](QByteArray &out, int count) {
        for (int i = 0; i < count; ++i) {
            // An underscore goes in only after a first digit and is followed at once by another,
            // so the generated text always obeys the parser's rule.
            if (i > 0 && random() % 8 == 0)
                out += '_';
            out += char('0' + random() % 10);
        }
    };
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        if (random() % 3 == 0)
            text += random() % 2 ? '-' : '+';
        // From none to 24 digits, well past the 17 or so that a double can tell apart, so rounding
        // of long inputs is covered too.
        const int int_digits = int(random() % 25);
        digits(text, int_digits);
        // With no integer digits a point and at least one fraction digit are forced, since "." or
        // "e5" would be rejected. With integer digits the fraction may be empty, as in "12.".
        if (int_digits == 0 || random() % 2) {
            text += '.';
            digits(text, int_digits == 0 ? 1 + int(random() % 25) : int(random() % 25));
        }
        if (random() % 2) {
            text += random() % 2 ? 'e' : 'E';
            if (random() % 2)
                text += random() % 2 ? '-' : '+';
            // Up to three exponent digits with either sign reach beyond both ends of the double
            // range, so infinity, zero and subnormals turn up as well.
            digits(text, 1 + int(random() % 3));
        }
        const std::optional<double> value = kestrand::calc::parse_number(view(text));
        QVERIFY2(value, text.constData());
        const double reference = strtod_c(without_underscores(text));
        QVERIFY2(identical(*value, reference), (text + ": " + describe(*value)).constData());
    }
}

void tst_Calc::parse_number_matches_strtod_on_typed_amounts()
{
    // Amounts as traders type them: up to 17 digits, the point anywhere.
    std::mt19937_64 random(20270104);
    for (int round = 0; round < 300000; ++round) {
        // The random shift spreads the values over all lengths. Without it nearly all of them
        // would have 19 or 20 digits.
        QByteArray text = QByteArray::number(quint64(random() >> (random() % 64)));
        // The position runs from 0 to size + 1, and the last value means no point. For "500", 0
        // gives ".500", 3 gives "500." and 4 leaves the text alone.
        if (const auto point = qsizetype(random() % quint64(text.size() + 2)); point <= text.size())
            text.insert(point, '.');
        if (text == ".")
            continue;
        const std::optional<double> value = kestrand::calc::parse_number(view(text));
        QVERIFY2(value, text.constData());
        QVERIFY2(identical(*value, strtod_c(text)), (text + ": " + describe(*value)).constData());
    }
}

void tst_Calc::parse_number_ignores_german_locale()
{
    // A failing QVERIFY returns from this lambda, not from the test, so control comes back to the
    // caller and the locale can be restored. "1_234.5e1" is 1234.5 times 10, hence 12345.
    auto check_reading = [] {
        QVERIFY(kestrand::calc::parse_number("1.5") == 1.5);
        QVERIFY(kestrand::calc::parse_number("1_234.5e1") == 12345);
        QVERIFY(!kestrand::calc::parse_number("1,5"));
        QVERIFY(!kestrand::calc::parse_number("1.234,5"));
    };

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    check_reading();
    QLocale::setDefault(QLocale::c());
    // Checked after the default is back, because a failure above does not end the test by itself.
    if (QTest::currentTestFailed())
        return;

    // Copied into a string, since later setlocale calls may overwrite the buffer this pointer
    // refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char *german = nullptr;
    // Locale names vary between systems. A failed setlocale changes nothing, so trying several is
    // harmless and skipping below needs no restore.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"}) {
        if (std::setlocale(LC_ALL, name)) {
            german = name;
            break;
        }
    }
    if (!german)
        QSKIP("No German C library locale (de_DE.UTF-8) is installed");
    // Read while the German locale is active but judged only after the restore, so that a failure
    // here cannot leave later tests in the wrong locale.
    const bool comma = std::localeconv()->decimal_point[0] == ',';
    check_reading();
    std::setlocale(LC_ALL, saved.c_str());
    QVERIFY2(comma, "the German locale should use a decimal comma");
}

void tst_Calc::parse_number_megabyte_inputs_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("expected");

    // The rows are long enough for work that grows with the square of the length, or recursion per
    // character, to show up as a hang or a crash.
    constexpr int MB = 1 << 20;
    QTest::newRow("digits") << QByteArray(MB, '7') << true << INF;
    // The repeated pair ends in an underscore, so the closing "1" is what makes the text valid.
    QTest::newRow("underscored digits") << QByteArray("1_").repeated(MB / 2) + "1" << true << INF;
    QTest::newRow("fraction zeros then one") << "0." + QByteArray(MB, '0') + "1" << true << 0.0;
    // 10^1048576 times 10^-1048576 is exactly 1, though either factor alone is far outside the
    // range of a double.
    QTest::newRow("zeros cancelled by exponent")
        << "1" + QByteArray(MB, '0') + "e-" + QByteArray::number(MB) << true << 1.0;
    // The distant last digit is too small to change the rounding, so a short text with a nearby
    // extra digit gives the same double and serves as the reference.
    QTest::newRow("tenth with long tail")
        << "0.1" + QByteArray(MB, '0') + "1" << true << strtod_c("0.10000000000000000001");
    QTest::newRow("white space around a number")
        << NBSP.repeated(MB / 4) + "5" + QByteArray(MB, ' ') << true << 5.0;
    QTest::newRow("white space only") << NBSP.repeated(MB / 2) << false << 0.0;
    QTest::newRow("digits then a letter") << QByteArray(MB, '1') + "x" << false << 0.0;
    QTest::newRow("underscores") << QByteArray(MB, '_') << false << 0.0;
    // The doubled underscore comes in the last bytes, so rejection is possible only after reading
    // the whole megabyte.
    QTest::newRow("digits with a double underscore at the end")
        << QByteArray("1_").repeated(MB / 2) + "_1" << false << 0.0;
}

// Same columns and checks as parse_number; kept apart so the huge rows
// report on their own.
void tst_Calc::parse_number_megabyte_inputs()
{
    // QFETCH reads the row of the test that is running, so the call sees the megabyte rows. It
    // relies on both tables having the same column names and types.
    parse_number();
}

void tst_Calc::format_two_decimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("fixed");
    QTest::addColumn<QByteArray>("grouped");

    // An empty grouped text means that format_two_decimals() checks only the fixed form for that
    // row.
    auto row = [](const char *name, double value, const QByteArray &fixed,
                  const QByteArray &grouped) { QTest::newRow(name) << value << fixed << grouped; };
    row("zero", 0, "0.00", "0.00");
    // The two-decimal forms keep the minus sign even when every digit shown is zero;
    // format_whole() does not.
    row("negative zero", -0.0, "-0.00", "-0.00");
    row("small negative rounds to -0.00", -0.0001, "-0.00", "-0.00");
    row("smallest negative subnormal", -DENORM_MIN, "-0.00", "-0.00");
    // 0.125 is exact in binary and so a true tie, which goes to the even cent: 0.12 here, and 0.38
    // for 0.375.
    row("exact tie goes down to even", 0.125, "0.12", "0.12");
    row("exact tie goes up to even", 0.375, "0.38", "0.38");
    row("negative exact tie", -0.125, "-0.12", "-0.12");
    // The stored double decides, not the decimal typed. 2.675 is held as 2.67499999..., so it goes
    // down, while 0.005 is held slightly above and goes up.
    row("binary value below the half", 2.675, "2.67", "2.67");
    row("binary value above the half", 0.005, "0.01", "0.01");
    row("1.005 is below the half", 1.005, "1.00", "1.00");
    row("negative rounding away", -0.005, "-0.01", "-0.01");
    row("no comma below a thousand", 999.99, "999.99", "999.99");
    // Rounding produces a digit that was not there before, so commas have to be placed by the
    // rounded text and not by the size of the value.
    row("999.995 carries into a fourth digit", 999.995, "1000.00", "1,000.00");
    row("-999.995 carries into a fourth digit", -999.995, "-1000.00", "-1,000.00");
    row("99999.995 stays below", 99999.995, "99999.99", "99,999.99");
    row("five hundred", 500, "500.00", "500.00");
    row("a thousand", 1000, "1000.00", "1,000.00");
    row("negative five thousand", -5000, "-5000.00", "-5,000.00");
    row("six digits", -100000, "-100000.00", "-100,000.00");
    row("seven digits", 1234567.891, "1234567.89", "1,234,567.89");
    row("2^100", 0x1p100, "1267650600228229401496703205376.00",
        "1,267,650,600,228,229,401,496,703,205,376.00");
    row("1e23", 1e23, "99999999999999991611392.00", "99,999,999,999,999,991,611,392.00");
    row("2^40 plus an exact tie", 0x1p40 + 0.125, "1099511627776.12", "1,099,511,627,776.12");
    // At this size neighbouring doubles are 0.5 apart, so a half is the finest fraction left. From
    // 2^52 upwards every double is whole.
    row("2^51 plus a half", 0x1p51 + 0.5, "2251799813685248.50", "2,251,799,813,685,248.50");
    row("largest double below 2^53", 0x1p53 - 1, "9007199254740991.00", "9,007,199,254,740,991.00");
    row("2^53", 0x1p53, "9007199254740992.00", "9,007,199,254,740,992.00");
    row("smallest double above 2^53", 0x1p53 + 2, "9007199254740994.00",
        "9,007,199,254,740,994.00");
    row("1e300", 1e300, E300_DIGITS + ".00", QByteArray());
    row("largest double", MAX, MAX_DIGITS + ".00",
        "179,769,313,486,231,570,814,527,423,731,704,356,798,070,567,525,844,996,598,917,476,"
        "803,157,260,780,028,538,760,589,558,632,766,878,171,540,458,953,514,382,464,234,321,"
        "326,889,464,182,768,467,546,703,537,516,986,049,910,576,551,282,076,245,490,090,389,"
        "328,944,075,868,508,455,133,942,304,583,236,903,222,948,165,808,559,332,123,348,274,"
        "797,826,204,144,723,168,738,177,180,919,299,881,250,404,026,184,124,858,368.00");
    row("lowest double", -MAX, "-" + MAX_DIGITS + ".00", QByteArray());
    row("infinity", INF, "inf", "inf");
    row("negative infinity", -INF, "-inf", "-inf");
    row("nan", NaN, "nan", "nan");
    // The sign bit of a NaN is not shown, unlike that of zero or infinity.
    row("nan with the sign bit", -NaN, "nan", "nan");
}

void tst_Calc::format_two_decimals()
{
    QFETCH(double, value);
    QFETCH(QByteArray, fixed);
    QFETCH(QByteArray, grouped);

    QCOMPARE(QByteArray::fromStdString(format_fixed2(value)), fixed);
    if (grouped.isEmpty())
        return;
    QCOMPARE(QByteArray::fromStdString(format_grouped2(value)), grouped);
    // The dollar sign stands before the minus, so -5000 reads "$-5,000.00".
    QCOMPARE(QByteArray::fromStdString(format_money(value)), "$" + grouped);
}

void tst_Calc::format_whole_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("zero") << 0.0 << QByteArray("0");
    // No minus sign here, although the two-decimal forms show one for the same value.
    QTest::newRow("negative zero") << -0.0 << QByteArray("0");
    QTest::newRow("ten") << 10.0 << QByteArray("10");
    QTest::newRow("negative") << -5.0 << QByteArray("-5");
    QTest::newRow("no grouping") << 1234567.0 << QByteArray("1234567");
    QTest::newRow("above 2^53") << 0x1p53 + 2 << QByteArray("9007199254740994");
    QTest::newRow("1e300") << 1e300 << E300_DIGITS;
    QTest::newRow("largest double") << MAX << MAX_DIGITS;
    QTest::newRow("lowest double") << -MAX << "-" + MAX_DIGITS;
}

void tst_Calc::format_whole()
{
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(kestrand::calc::format_whole(value)), expected);
}

// std::to_chars rounds the exact binary value at a given precision, ties to
// even: the reference for every double, whichever way the program gets there.
void tst_Calc::format_matches_to_chars_data()
{
    // Powers of two, both ends included. The ranges meet at their ends, so values around each
    // boundary are drawn from both sides.
    QTest::addColumn<int>("exponent_from");
    QTest::addColumn<int>("exponent_to");

    QTest::newRow("below a cent") << -1074 << -7;
    QTest::newRow("cents to a thousand") << -7 << 10;
    QTest::newRow("a thousand to 2^53") << 10 << 53;
    QTest::newRow("2^53 to 2^70") << 53 << 70;
}

void tst_Calc::format_matches_to_chars()
{
    QFETCH(int, exponent_from);
    QFETCH(int, exponent_to);

    std::mt19937_64 random(20261218);
    std::uniform_int_distribution<int> exponents(exponent_from, exponent_to);
    // Far more room than needed: the largest value is around 2^71, 22 digits before the point, so
    // to_chars cannot run out of space and its error code is not consulted.
    std::array<char, 512> buffer{};
    auto reference = [&buffer](double value, int decimals) {
        const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed, decimals);
        return QByteArray(buffer.data(), end.ptr - buffer.data());
    };
    for (int round = 0; round < 50000; ++round) {
        // The shift leaves 53 random bits, scaled to a fraction from 0 to 1. Adding 1 and applying
        // the exponent spreads values evenly over powers of two instead of crowding them at the
        // top of the range.
        double value = std::ldexp(1.0 + std::ldexp(double(random() >> 11), -53), exponents(random));
        // Now and then a value on a tie or next to one: few bits below the point.
        if (round % 4 == 0)
            value = std::ldexp(std::round(std::ldexp(value, 3)), -3);
        if (random() % 2)
            value = -value;
        // The neighbours catch rounding that is right on a tie but wrong beside it: 0.125 gives
        // 0.12, while the next double up gives 0.13.
        for (const double v : {value, std::nextafter(value, 0.0), std::nextafter(value, INF)}) {
            QCOMPARE(QByteArray::fromStdString(format_fixed2(v)), reference(v, 2));
            // format_whole() drops the fraction rather than rounding. For -0.7 trunc gives -0,
            // which to_chars would print as "-0", so zero is handled apart.
            const double whole = std::trunc(v);
            QCOMPARE(QByteArray::fromStdString(kestrand::calc::format_whole(v)),
                     whole == 0 ? QByteArray("0") : reference(whole, 0));
        }
    }
}

void tst_Calc::calculate_data()
{
    QTest::addColumn<QByteArray>("balance");
    QTest::addColumn<QByteArray>("risk");
    QTest::addColumn<QByteArray>("sl");
    QTest::addColumn<QByteArray>("asset");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QByteArray>("lots");
    QTest::addColumn<QByteArray>("risk_amount");
    QTest::addColumn<QByteArray>("trades_left");
    QTest::addColumn<bool>("danger");

    // Fields left empty in a row take the defaults 100000, 0.5, 10 and 10.
    struct Fields
    {
        QByteArray balance = "100000", risk = "0.5", sl = "10", asset = "10";
    };
    // Expected texts for inputs that give figures. Trades left is 5 percent of the balance over
    // the risk amount, cut to a whole number, and danger is set in the rows where it is below 3.
    auto shows = [](const char *name, const Fields &f, const QByteArray &lots,
                    const QByteArray &risk_amount, const QByteArray &trades, bool danger) {
        QTest::newRow(name) << f.balance << f.risk << f.sl << f.asset << true << lots << risk_amount
                            << trades << danger;
    };
    // Inputs for which calculate() returns nothing. The empty texts only fill the columns and are
    // not fetched.
    auto unchanged = [](const char *name, const Fields &f) {
        QTest::newRow(name) << f.balance << f.risk << f.sl << f.asset << false << QByteArray()
                            << QByteArray() << QByteArray() << false;
    };

    // 0.5 percent of 100000 is 500; divided by 10 times 10 that is 5 lots, and 5000 / 500 leaves
    // 10 trades.
    shows("defaults", {}, "5.00", "$500.00", "10", false);
    shows("risk 2", {.risk = "2"}, "20.00", "$2,000.00", "2", true);
    // 5000 / 1600 is 3.125, cut to 3. The two rows below bracket the change: 1.66 gives about 3.01
    // and stays normal, 1.67 gives about 2.99 and becomes danger.
    shows("risk 1.6 leaves 3", {.risk = "1.6"}, "16.00", "$1,600.00", "3", false);
    shows("risk 1.66 leaves 3", {.risk = "1.66"}, "16.60", "$1,660.00", "3", false);
    shows("risk 1.67 leaves 2", {.risk = "1.67"}, "16.70", "$1,670.00", "2", true);
    shows("risk 1", {.risk = "1"}, "10.00", "$1,000.00", "5", false);
    shows("risk 12", {.risk = "12"}, "120.00", "$12,000.00", "0", true);
    // In decimal the quotient is exactly 5, but in binary it falls just short, and cutting the
    // fraction turns that into 4. The same happens below 10 in the next row.
    shows("balance 35 risk 1 lands below 5", {.balance = "35", .risk = "1"}, "0.00", "$0.35", "4",
          false);
    shows("balance 35 risk 0.5 lands below 10", {.balance = "35"}, "0.00", "$0.18", "9", false);
    shows("risk 5", {.risk = "5"}, "50.00", "$5,000.00", "1", true);
    shows("risk 6", {.risk = "6"}, "60.00", "$6,000.00", "0", true);
    shows("negative risk", {.risk = "-1"}, "-10.00", "$-1,000.00", "-5", true);
    shows("risk -20 truncates -0.25 to 0", {.risk = "-20"}, "-200.00", "$-20,000.00", "0", true);
    // The risk amount is -0.01 and the lot size -0.0001, which rounds to "-0.00" with its sign,
    // while 5000 / -0.01 gives -500000 trades.
    shows("tiny negative risk", {.risk = "-0.00001"}, "-0.00", "$-0.01", "-500000", true);
    shows("negative balance", {.balance = "-100000"}, "-5.00", "$-500.00", "10", false);
    // The stop-loss enters only the lot size, so its sign leaves the risk amount and trades left
    // alone.
    shows("negative stop-loss", {.sl = "-10"}, "-5.00", "$500.00", "10", false);
    shows("balance in exponent form", {.balance = "1e6", .sl = "20", .asset = "7"}, "35.71",
          "$5,000.00", "10", false);
    shows("quarter percent", {.risk = "0.25", .sl = "250", .asset = "1"}, "1.00", "$250.00", "20",
          false);
    shows("pasted with spaces and underscores",
          {.balance = NBSP + "100_000 ", .risk = "\t0.5\n", .asset = "1_0"}, "5.00", "$500.00",
          "10", false);
    shows("huge balance", {.balance = "1e20", .risk = "1"}, "10000000000000000.00",
          "$1,000,000,000,000,000,000.00", "5", false);
    // An infinite risk still gives figures, since 5000 / inf is a finite 0. An infinite balance,
    // further down, does not.
    shows("risk inf", {.risk = "inf"}, "inf", "$inf", "0", true);
    shows("risk -inf", {.risk = "-inf"}, "-inf", "$-inf", "0", true);
    shows("risk amount overflows", {.balance = "1e308", .risk = "500"}, "inf", "$inf", "0", true);
    // The lot size alone may be infinite, or NaN in the rows below, and is then shown as such.
    // Trades left has to be finite, as the "quotient overflows" row shows.
    shows("lot size overflows", {.sl = "1e-300", .asset = "1e-10"}, "inf", "$500.00", "10", false);
    shows("stop-loss nan", {.sl = "nan"}, "nan", "$500.00", "10", false);
    shows("stop-loss -nan", {.sl = "-nan"}, "nan", "$500.00", "10", false);
    shows("asset value nan", {.asset = "NaN"}, "nan", "$500.00", "10", false);
    shows("huge quotient keeps every digit", {.risk = "1e-300"}, "0.00", "$0.00",
          "4999999999999999667717037884908876124297343645580571722075189913801228667635797252555"
          "5940112404899021511964207018791549652231000996129326963898627059712517979097035636750"
          "2870550081498998999087322228083245575925162972728225426332197327378096274867721005671"
          "7804637051009372536165703416804821157476827136",
          false);

    unchanged("thousands comma in balance", {.balance = "100,000"});
    unchanged("empty risk", {.risk = ""});
    unchanged("empty stop-loss", {.sl = ""});
    unchanged("unparsable asset value", {.asset = "10$"});
    // A zero stop-loss or asset value would make the divisor of the lot size zero, and a zero risk
    // that of trades left.
    unchanged("stop-loss 0", {.sl = "0"});
    unchanged("stop-loss -0", {.sl = "-0"});
    unchanged("asset value 0", {.asset = "0.0"});
    unchanged("risk 0", {.risk = "0"});
    unchanged("balance 0", {.balance = "0"});
    unchanged("balance inf", {.balance = "inf"});
    unchanged("balance -inf", {.balance = "-inf"});
    unchanged("balance nan", {.balance = "nan"});
    unchanged("risk nan", {.risk = "nan"});
    // Both factors are nonzero, but 1e-400 is below the smallest double and becomes 0. The zero
    // check therefore has to look at the product too, and likewise at the risk amount in the next
    // row.
    unchanged("stop-loss and asset product underflows", {.sl = "1e-200", .asset = "1e-200"});
    unchanged("risk amount underflows", {.balance = "1e-300", .risk = "1e-300"});
    // The risk amount is 1e-317, a valid subnormal, yet 5000 / 1e-317 exceeds the largest double.
    unchanged("quotient overflows", {.risk = "1e-320"});
}

void tst_Calc::calculate()
{
    QFETCH(QByteArray, balance);
    QFETCH(QByteArray, risk);
    QFETCH(QByteArray, sl);
    QFETCH(QByteArray, asset);
    QFETCH(bool, changes);

    const std::optional<PanelText> panel =
        kestrand::calc::calculate(view(balance), view(risk), view(sl), view(asset));
    // Settles both directions before the panel is dereferenced: figures where none are due fail
    // just as missing ones do.
    QCOMPARE(panel.has_value(), changes);
    if (!changes)
        return;
    QFETCH(QByteArray, lots);
    QFETCH(QByteArray, risk_amount);
    QFETCH(QByteArray, trades_left);
    QFETCH(bool, danger);
    QCOMPARE(QByteArray::fromStdString(panel->lots), lots);
    QCOMPARE(QByteArray::fromStdString(panel->risk_amount), risk_amount);
    QCOMPARE(QByteArray::fromStdString(panel->trades_left), trades_left);
    QCOMPARE(panel->danger, danger);
}

void tst_Calc::compute_trades_left_is_never_negative_zero()
{
    // Calls compute() with numbers, because the panel text "0" would not show the sign. The
    // quotient is 5000 / -20000 = -0.25, which truncation alone would turn into -0.
    const std::optional<Figures> figures = compute(100000, -20, 10, 10);
    QVERIFY(figures);
    QCOMPARE(figures->trades_left, 0.0);
    // Needed besides the comparison above, which treats -0 and 0 as equal.
    QVERIFY(!std::signbit(figures->trades_left));
}

// Runs with a core application only, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(tst_Calc)
#include "tst_calc.moc"
