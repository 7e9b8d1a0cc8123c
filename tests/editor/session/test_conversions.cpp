/*
 * Checks the two text conversions of a slot byte against table rows. byteToText writes a byte as
 * plain decimal, and textToByte reads text back into an optional byte. Each data function lists
 * its rows, and the slot of the same name without "_data" checks one row at a time. The rows for
 * textToByte pin down what it accepts: blanks around the number, a sign, leading zeros, an
 * exponent and a fraction rounded half to even, as long as the result lies in 0 to 255. Everything
 * else is refused, including hex, a comma, infinities, NaN and overflow.
 */
#include "editor/session/Conversions.h"

#include <QTest>

using namespace session;

class TestConversions : public QObject {
    Q_OBJECT
private slots:
    // The rows cover both ends of the byte range and two values between. Each expected text is the
    // bare decimal, so 0 gives "0", not "" or "000".
    void byteToTextHasNoBlanksOrZeros_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("7") << 7 << "7";
        QTest::newRow("128") << 128 << "128";
        QTest::newRow("255") << 255 << "255";
    }
    void byteToTextHasNoBlanksOrZeros() {
        QFETCH(int, value);
        QFETCH(QString, text);
        // The int column is cast to std::uint8_t. Every row lies in 0 to 255, so the cast keeps
        // each value unchanged.
        QCOMPARE(QString::fromStdString(byteToText(static_cast<std::uint8_t>(value))), text);
    }

    // -1 in "byte" means refused.
    void textToByte_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("byte");
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("max") << "255" << 255;
        QTest::newRow("blanks around") << " 7 " << 7;
        QTest::newRow("tab around") << "\t9\t" << 9;
        QTest::newRow("plus sign") << "+12" << 12;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("exponent") << "1e2" << 100;
        QTest::newRow("fraction only") << ".5" << 0;
        // Ties round to the even neighbour. "2.5" gives 2 and "3.5" gives 4, so "254.5" stays in
        // range as 254, while "255.5" would round to 256 and is refused below.
        QTest::newRow("half to even down") << "2.5" << 2;
        QTest::newRow("half to even up") << "3.5" << 4;
        QTest::newRow("254.5 to even") << "254.5" << 254;
        QTest::newRow("fraction up") << "7.6" << 8;
        // A negative text is accepted when it rounds to zero: "-0.4" and "-0.5" (a tie, to even)
        // both give 0, while "-1" is refused.
        QTest::newRow("small negative") << "-0.4" << 0;
        QTest::newRow("minus half") << "-0.5" << 0;
        QTest::newRow("255.5 rounds out") << "255.5" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blank") << " " << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("trailing letters") << "12abc" << -1;
        QTest::newRow("hex") << "0x10" << -1;
        QTest::newRow("comma") << "1,5" << -1;
        QTest::newRow("256") << "256" << -1;
        QTest::newRow("-1") << "-1" << -1;
        QTest::newRow("inner blank") << "1 2" << -1;
        QTest::newRow("sign alone") << "-" << -1;
        QTest::newRow("dot alone") << "." << -1;
        QTest::newRow("bare exponent") << "1e" << -1;
        QTest::newRow("inf") << "inf" << -1;
        QTest::newRow("nan") << "nan" << -1;
        QTest::newRow("huge exponent") << "1e400" << -1;
        QTest::newRow("huge mantissa")
            << QStringLiteral("1%1").arg(QString(400, QLatin1Char('0'))) << -1;
        // Magnitudes too small to represent give 0 rather than a refusal, whether written with a
        // huge negative exponent or as 400 zeros after the point. A value too large is refused
        // even when its exponent looks small.
        QTest::newRow("underflow is zero") << "1e-400" << 0;
        QTest::newRow("below the least subnormal") << "2.4e-324" << 0;
        QTest::newRow("a subnormal") << "1e-310" << 0;
        QTest::newRow("negative underflow") << "-1e-400" << 0;
        QTest::newRow("underflow written long")
            << QStringLiteral("0.%1").arg(QString(400, QLatin1Char('0'))) + "1" << 0;
        QTest::newRow("exponent digits without end")
            << QStringLiteral("5e-%1").arg(QString(30, QLatin1Char('9'))) << 0;
        QTest::newRow("overflow written with a small exponent")
            << QStringLiteral("%1e-10").arg(QString(400, QLatin1Char('1'))) << -1;
        QTest::newRow("long digits") << QString(10000, QLatin1Char('9')) << -1;
    }
    void textToByte() {
        QFETCH(QString, text);
        QFETCH(int, byte);
        // Qualified, because inside this class the unqualified name would find the slot textToByte
        // instead of the function.
        const auto result = session::textToByte(text.toStdString());
        // An empty optional becomes -1, so refused rows compare as ints against the "byte" column.
        QCOMPARE(result.has_value() ? int(*result) : -1, byte);
    }
};

// No QApplication is made; the conversions need no Qt application object.
QTEST_APPLESS_MAIN(TestConversions)
#include "test_conversions.moc"
