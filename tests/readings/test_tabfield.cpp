// The one rule for a text in a tab-separated file: control characters become the mark
// U+FFFD (EF BF BD in UTF-8), the rest is UTF-8; a Latin-1 cell by the same rule.
#include <QTest>

#include "readings/tabfield.h"

class TestTabField : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void latin1_data();
    void latin1();
};

void TestTabField::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("plain") << QStringLiteral("Opened serial port ttyUSB0") << QByteArray("Opened serial port ttyUSB0");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\xef\xbf\xbd" "b");
    QTest::newRow("CR LF at the end") << QStringLiteral("a\r\n") << QByteArray("a\xef\xbf\xbd\xef\xbf\xbd");
    QTest::newRow("line feed first") << QStringLiteral("\nb") << QByteArray("\xef\xbf\xbd" "b");
    QTest::newRow("NUL, escape, unit separator, delete")
        << QString::fromUtf16(u"\u0000\u001b\u001f\u007f", 4) << QByteArray("\xef\xbf\xbd").repeated(4);
    QTest::newRow("space and tilde are text") << QStringLiteral(" ~") << QByteArray(" ~");
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("\u00B0\u20AC") << QByteArray("\xc2\xb0\xe2\x82\xac");
}

void TestTabField::text()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QByteArray line("x\t");
    tabfield::append(line, text);
    QCOMPARE(line, "x\t" + bytes);
}

void TestTabField::latin1_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain") << QByteArray("123.4") << QByteArray("123.4");
    QTest::newRow("tab and line feed") << QByteArray("1\t2\n") << QByteArray("1\xef\xbf\xbd" "2\xef\xbf\xbd");
    QTest::newRow("degree sign") << QByteArray("2\xb0") << QByteArray("2\xc2\xb0");
    QTest::newRow("delete, then 0xff") << QByteArray("\x7f\xff") << QByteArray("\xef\xbf\xbd\xc3\xbf");
}

void TestTabField::latin1()
{
    QFETCH(QByteArray, cell);
    QFETCH(QByteArray, bytes);
    QByteArray line;
    tabfield::appendLatin1(line, cell);
    QCOMPARE(line, bytes);
    // The same text by either way comes out the same.
    QByteArray viaText;
    tabfield::append(viaText, QString::fromLatin1(cell));
    QCOMPARE(viaText, bytes);
}

QTEST_APPLESS_MAIN(TestTabField)
#include "test_tabfield.moc"
