// Tables for how the Line tab writes bytes and times.
#include <QtTest>

#include "link/linetext.h"

class TestLineText : public QObject {
    Q_OBJECT
private slots:
    void shown_data();
    void shown();
    void hex_data();
    void hex();
    void timeOfDay_data();
    void timeOfDay();
};

void TestLineText::shown_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("reply with CR LF") << QByteArray("$h*68\r\n") << QStringLiteral("$h*68\\r\\n");
    QTest::newRow("command") << QByteArray("b?\r") << QStringLiteral("b?\\r");
    QTest::newRow("single-character halt") << QByteArray("h") << QStringLiteral("h");
    // XOFF (0x13) and XON (0x11) are shown by name in angle brackets.
    QTest::newRow("flow control") << QByteArray("\x13$C1*\x11") << QStringLiteral("<XOFF>$C1*<XON>");
    QTest::newRow("tab and blank") << QByteArray("a\tb c") << QStringLiteral("a\\tb c");
    // Other control bytes and DEL show as two uppercase hex digits in angle brackets, while \r, \n
    // and \t get a backslash and a letter.
    QTest::newRow("other control bytes") << QByteArray("\x00\x1b\x7f", 3) << QStringLiteral("<00><1B><7F>");
    QTest::newRow("bytes above ASCII") << QByteArray("\x80\xff") << QStringLiteral("<80><FF>");
    // Unlike the recording format, literal angle brackets and backslashes pass through unchanged.
    QTest::newRow("angle brackets and backslash stay") << QByteArray("<\\>") << QStringLiteral("<\\>");
}

void TestLineText::shown()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(linetext::shown(bytes), text);
}

void TestLineText::hex_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("one") << QByteArray("h") << QStringLiteral("68");
    // The hex is uppercase, one blank between bytes, with none at the end.
    QTest::newRow("reply") << QByteArray("$h*\r\n") << QStringLiteral("24 68 2A 0D 0A");
    QTest::newRow("high and zero") << QByteArray("\xff\x00", 2) << QStringLiteral("FF 00");
}

void TestLineText::hex()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(linetext::hex(bytes), text);
}

void TestLineText::timeOfDay_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << qint64(0) << QStringLiteral("00:00:00.000");
    // ((13×60+4)×60+5)×1000+67 = 47045067 ms, which is shown as 13:04:05.067.
    QTest::newRow("every field") << qint64(((13 * 60 + 4) * 60 + 5) * 1000 + 67) << QStringLiteral("13:04:05.067");
    // 86399999 ms is the last millisecond of the first day.
    QTest::newRow("last millisecond") << qint64(24LL * 3600 * 1000 - 1) << QStringLiteral("23:59:59.999");
    // 86401500 ms is taken within a day, giving 1500 ms past midnight.
    QTest::newRow("next day wraps") << qint64(24LL * 3600 * 1000 + 1500) << QStringLiteral("00:00:01.500");
}

void TestLineText::timeOfDay()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(linetext::timeOfDay(ms), text);
}

QTEST_APPLESS_MAIN(TestLineText)
#include "test_linetext.moc"
