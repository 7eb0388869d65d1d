// Remembered text widths are the widths QFontMetrics gives, in whichever font is asked
// for now: a width kept from another font would let a cut-off heading through, or
// hide one that fits.
#include <QtTest>

#include "ui/textwidths.h"

class TestTextWidths : public QObject {
    Q_OBJECT
private slots:
    void sameAsTheFontsOwn_data();
    void sameAsTheFontsOwn();
    void anotherFontIsMeasuredAnew();
};

void TestTextWidths::sameAsTheFontsOwn_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a heading") << "123.4";
    QTest::newRow("the widest usual") << "000.0";
    QTest::newRow("mils") << "6399.9";
    QTest::newRow("not shown") << "---.-";
    QTest::newRow("empty") << "";
}

void TestTextWidths::sameAsTheFontsOwn()
{
    QFETCH(QString, text);
    QFont font;
    font.setPixelSize(40);
    TextWidths widths;
    const int expected = QFontMetrics(font).horizontalAdvance(text);
    QCOMPARE(widths.advance(font, text), expected);
    QCOMPARE(widths.advance(font, text), expected);  // remembered, the same
}

void TestTextWidths::anotherFontIsMeasuredAnew()
{
    QFont small, large;
    small.setPixelSize(10);
    large.setPixelSize(60);
    const QString text = QStringLiteral("359.9");
    QVERIFY(QFontMetrics(small).horizontalAdvance(text) < QFontMetrics(large).horizontalAdvance(text));
    TextWidths widths;
    QCOMPARE(widths.advance(small, text), QFontMetrics(small).horizontalAdvance(text));
    QCOMPARE(widths.advance(large, text), QFontMetrics(large).horizontalAdvance(text));
    QCOMPARE(widths.advance(small, text), QFontMetrics(small).horizontalAdvance(text));
}

QTEST_MAIN(TestTextWidths)
#include "test_textwidths.moc"
