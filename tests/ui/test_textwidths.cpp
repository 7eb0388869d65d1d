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
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    // Summed from glyphs or shaped, as the text allows: kerned pairs and another
    // font's characters are shaped.
    for (const auto& size : {std::pair{40, false}, std::pair{80, true}, std::pair{13, false}}) {
        const int pixels = size.first;
        const bool bold = size.second;
        const QString font = QStringLiteral("%1 px%2").arg(pixels).arg(bold ? " bold" : "");
        const auto row = [&](const char* name, const QString& text) {
            QTest::addRow("%s, %s", name, qPrintable(font)) << text << pixels << bold;
        };
        row("a heading", "123.4");
        row("the widest usual", "000.0");
        row("mils", "6399.9");
        row("not shown", "---.-");
        row("empty", "");
        row("kerned pairs", "AVAWTo.");
        row("a space", "12 3");
        row("another script", QStringLiteral("12\u4E2D3"));
    }
}

void TestTextWidths::sameAsTheFontsOwn()
{
    QFETCH(QString, text);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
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
