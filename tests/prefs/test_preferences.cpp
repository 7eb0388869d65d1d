// The preferences text: every reading rule of the file, and writing it back.
#include <QtTest>

#include "prefs/preferences.h"

using prefs::DisplaySettings;
using prefs::LinkSettings;
using prefs::Preferences;

Q_DECLARE_METATYPE(std::optional<qint32>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<QVector<bool>>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(Preferences)

namespace {
constexpr std::nullopt_t unset = std::nullopt;
std::optional<qint32> some(qint32 v) { return v; }
std::optional<bool> yes() { return true; }
std::optional<bool> no() { return false; }
std::optional<QVector<bool>> rows(std::initializer_list<bool> r) { return QVector<bool>(r); }
}  // namespace

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    void leadingNumber_data();
    void leadingNumber();
    void linkGroup_data();
    void linkGroup();
    void displayGroup_data();
    void displayGroup();
    void writesFiveLines_data();
    void writesFiveLines();
    void portName_data();
    void portName();
    void anyPortNameReadsBackExactly_data();
    void anyPortNameReadsBackExactly();
    void roundTrip_data();
    void roundTrip();
    void whyNotOurs_data();
    void whyNotOurs();
};

void TestPreferences::leadingNumber_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint32>("number");
    QTest::newRow("plain") << QByteArray("7") << 7;
    QTest::newRow("several digits") << QByteArray("999") << 999;
    QTest::newRow("text after the number") << QByteArray("12abc") << 12;
    QTest::newRow("fraction truncated") << QByteArray("5.7") << 5;
    QTest::newRow("negative fraction truncated to zero") << QByteArray("-0.9") << 0;
    QTest::newRow("negative") << QByteArray("-3") << -3;
    QTest::newRow("leading blanks") << QByteArray("  \t4") << 4;
    QTest::newRow("nothing") << QByteArray("") << 0;
    QTest::newRow("no number first") << QByteArray("x5") << 0;
    QTest::newRow("sign alone") << QByteArray("-") << 0;
    QTest::newRow("too large saturates") << QByteArray("99999999999999999999") << 2147483647;
    QTest::newRow("too small saturates") << QByteArray("-99999999999") << -2147483647 - 1;
}

void TestPreferences::leadingNumber()
{
    QFETCH(QByteArray, value);
    QFETCH(qint32, number);
    QCOMPARE(prefs::leadingNumber(value), number);
}

void TestPreferences::linkGroup_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<qint32>>("port");
    QTest::addColumn<std::optional<qint32>>("rateRow");

    QTest::newRow("written file") << QByteArray("SERIALPORT:0\nBAUDRATE:5\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\n")
                                  << some(0) << some(5);
    QTest::newRow("empty file") << QByteArray("") << std::optional<qint32>(unset) << std::optional<qint32>(unset);
    QTest::newRow("no rate line") << QByteArray("SERIALPORT:2\n") << some(2) << std::optional<qint32>(unset);
    QTest::newRow("no port line") << QByteArray("BAUDRATE:3\n") << std::optional<qint32>(unset) << some(3);
    QTest::newRow("port without value is 0") << QByteArray("SERIALPORT:\n") << some(0) << std::optional<qint32>(unset);
    QTest::newRow("no port chosen") << QByteArray("SERIALPORT:999\n") << some(999) << std::optional<qint32>(unset);
    QTest::newRow("key anywhere in the line") << QByteArray("xx SERIALPORT:4 yy\n") << some(4) << std::optional<qint32>(unset);
    QTest::newRow("value after the first occurrence")
        << QByteArray("SERIALPORT:1SERIALPORT:2\n") << some(1) << std::optional<qint32>(unset);
    QTest::newRow("two keys on one line") << QByteArray("SERIALPORT:3 BAUDRATE:6") << some(3) << some(6);
    QTest::newRow("later line overrides") << QByteArray("SERIALPORT:1\nBAUDRATE:2\nSERIALPORT:3\nBAUDRATE:4\n")
                                          << some(3) << some(4);
    QTest::newRow("case-sensitive keys") << QByteArray("serialport:1\nBaudRate:2\n")
                                         << std::optional<qint32>(unset) << std::optional<qint32>(unset);
    QTest::newRow("last line without line end") << QByteArray("BAUDRATE:7") << std::optional<qint32>(unset) << some(7);
    QTest::newRow("CRLF line ends") << QByteArray("SERIALPORT:1\r\nBAUDRATE:2\r\n") << some(1) << some(2);
    QTest::newRow("CR line ends") << QByteArray("SERIALPORT:1\rBAUDRATE:2\r") << some(1) << some(2);
    QTest::newRow("rate row past the list ignored") << QByteArray("BAUDRATE:9\n") << std::optional<qint32>(unset)
                                                    << std::optional<qint32>(unset);
    QTest::newRow("negative rate row ignored") << QByteArray("BAUDRATE:-1\n") << std::optional<qint32>(unset)
                                               << std::optional<qint32>(unset);
    QTest::newRow("last rate row of the list") << QByteArray("BAUDRATE:8\n") << std::optional<qint32>(unset) << some(8);
    QTest::newRow("earlier valid row survives a later bad one")
        << QByteArray("BAUDRATE:2\nBAUDRATE:11\n") << std::optional<qint32>(unset) << some(2);
    QTest::newRow("display keys do not count") << QByteArray("CONTRAST:TRUE\nDATA:1,\n")
                                               << std::optional<qint32>(unset) << std::optional<qint32>(unset);
}

void TestPreferences::linkGroup()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<qint32>, port);
    QFETCH(std::optional<qint32>, rateRow);
    const LinkSettings link = prefs::parseLinkSettings(text, 9);
    QCOMPARE(link.serialPort, port);
    QCOMPARE(link.baudRateRow, rateRow);
}

void TestPreferences::displayGroup_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<bool>>("contrast");
    QTest::addColumn<std::optional<bool>>("autoScroll");
    QTest::addColumn<std::optional<QVector<bool>>>("data");
    const std::optional<bool> none;
    const std::optional<QVector<bool>> noData;

    QTest::newRow("written file") << QByteArray("SERIALPORT:0\nBAUDRATE:5\nCONTRAST:TRUE\nAUTOSCROLL:FALSE\nDATA:0,2,\n")
                                  << yes() << no() << rows({true, false, true});
    QTest::newRow("empty file") << QByteArray("") << none << none << noData;
    QTest::newRow("lower-case value clears") << QByteArray("CONTRAST:true\n") << no() << none << noData;
    QTest::newRow("lower-case key ignored") << QByteArray("contrast:TRUE\nautoscroll:TRUE\n") << none << none << noData;
    QTest::newRow("value runs to the end of the line")
        << QByteArray("CONTRAST:TRUE AUTOSCROLL:TRUE\n") << no() << yes() << noData;
    QTest::newRow("trailing blank is not TRUE") << QByteArray("AUTOSCROLL:TRUE \n") << none << no() << noData;
    QTest::newRow("CRLF still TRUE") << QByteArray("CONTRAST:TRUE\r\nAUTOSCROLL:TRUE\r\n") << yes() << yes() << noData;
    QTest::newRow("later line overrides") << QByteArray("CONTRAST:TRUE\nCONTRAST:FALSE\n") << no() << none << noData;
    QTest::newRow("DATA digits as substrings") << QByteArray("DATA:12\n") << none << none << rows({false, true, true});
    QTest::newRow("DATA empty deselects all") << QByteArray("DATA:\n") << none << none << rows({false, false, false});
    QTest::newRow("DATA digit inside other text") << QByteArray("DATA:x10y\n") << none << none << rows({true, true, false});
    QTest::newRow("DATA later line overrides") << QByteArray("DATA:0,1,2,\nDATA:1,\n") << none << none
                                               << rows({false, true, false});
    QTest::newRow("link keys do not count") << QByteArray("SERIALPORT:1\nBAUDRATE:2\n") << none << none << noData;
}

void TestPreferences::displayGroup()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<bool>, contrast);
    QFETCH(std::optional<bool>, autoScroll);
    QFETCH(std::optional<QVector<bool>>, data);
    const DisplaySettings display = prefs::parseDisplaySettings(text, 3);
    QCOMPARE(display.contrast, contrast);
    QCOMPARE(display.autoScroll, autoScroll);
    QCOMPARE(display.dataRows, data);
}

void TestPreferences::writesFiveLines_data()
{
    QTest::addColumn<Preferences>("preferences");
    QTest::addColumn<QByteArray>("text");
    // The five lines in their order, then the chosen port's name.
    QTest::newRow("nothing chosen") << Preferences{999, 8, false, false, {}, {}}
                                    << QByteArray("SERIALPORT:999\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\nPORTNAME:\n");
    QTest::newRow("rows 0 and 2") << Preferences{0, 5, true, false, {0, 2}, "ttyUSB0"}
                                  << QByteArray("SERIALPORT:0\nBAUDRATE:5\nCONTRAST:TRUE\nAUTOSCROLL:FALSE\nDATA:0,2,\nPORTNAME:ttyUSB0\n");
    QTest::newRow("every row") << Preferences{12, 0, false, true, {0, 1, 2}, "/dev/pts/3"}
                               << QByteArray("SERIALPORT:12\nBAUDRATE:0\nCONTRAST:FALSE\nAUTOSCROLL:TRUE\nDATA:0,1,2,\nPORTNAME:/dev/pts/3\n");
    QTest::newRow("a line end and a key in the name stay in the value")
        << Preferences{1, 0, false, false, {}, "odd\nSERIALPORT:5\r"}
        << QByteArray("SERIALPORT:1\nBAUDRATE:0\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\nPORTNAME:odd%0ASERIALPORT%3A5%0D\n");
}

void TestPreferences::writesFiveLines()
{
    QFETCH(Preferences, preferences);
    QFETCH(QByteArray, text);
    QCOMPARE(prefs::write(preferences), text);
}

void TestPreferences::portName_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<QByteArray>>("name");
    const std::optional<QByteArray> absent;
    QTest::newRow("older file: no name line") << QByteArray("SERIALPORT:1\nBAUDRATE:5\n") << absent;
    QTest::newRow("a name") << QByteArray("SERIALPORT:1\nPORTNAME:ttyUSB1\n") << std::optional(QByteArray("ttyUSB1"));
    QTest::newRow("no port chosen") << QByteArray("PORTNAME:\n") << std::optional(QByteArray(""));
    QTest::newRow("a path") << QByteArray("PORTNAME:/dev/serial/by-id/usb-FTDI_A1-if00-port0\r\n")
                            << std::optional(QByteArray("/dev/serial/by-id/usb-FTDI_A1-if00-port0"));
    QTest::newRow("later line overrides") << QByteArray("PORTNAME:a\nPORTNAME:b\n") << std::optional(QByteArray("b"));
    QTest::newRow("case-sensitive key") << QByteArray("portname:a\n") << absent;
    // Escapes, in either case of hex digit.
    QTest::newRow("escaped colon and percent") << QByteArray("PORTNAME:/tmp/a%3ab%25c\n")
                                               << std::optional(QByteArray("/tmp/a:b%c"));
    QTest::newRow("escaped line end") << QByteArray("PORTNAME:a%0Ab\n") << std::optional(QByteArray("a\nb"));
    // Names written raw before read as they did.
    QTest::newRow("raw colon") << QByteArray("PORTNAME:/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0\n")
                               << std::optional(QByteArray("/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0"));
    QTest::newRow("raw UTF-8") << QByteArray("PORTNAME:/dev/caf\xc3\xa9\n") << std::optional(QByteArray("/dev/caf\xc3\xa9"));
    QTest::newRow("a percent that is no escape") << QByteArray("PORTNAME:100%\n") << std::optional(QByteArray("100%"));
    QTest::newRow("a percent before no hex") << QByteArray("PORTNAME:a%zzb%4\n") << std::optional(QByteArray("a%zzb%4"));
    QTest::newRow("blanks kept") << QByteArray("PORTNAME: a b \n") << std::optional(QByteArray(" a b "));
}

void TestPreferences::anyPortNameReadsBackExactly_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("keys in a path") << QByteArray("/tmp/x/BAUDRATE:0 CONTRAST:TRUE/pty");
    QTest::newRow("every key") << QByteArray("SERIALPORT:3 BAUDRATE:1 CONTRAST:TRUE AUTOSCROLL:TRUE DATA:0,1,2, PORTNAME:z");
    QTest::newRow("a newline") << QByteArray("/tmp/a\nDATA:0,1,2,");
    QTest::newRow("a carriage return") << QByteArray("/tmp/a\rb");
    QTest::newRow("CR LF at the end") << QByteArray("/tmp/a\r\n");
    QTest::newRow("percent escapes of its own") << QByteArray("/tmp/%41%3A%%");
    QTest::newRow("tab, escape and delete") << QByteArray("/tmp/\t\x1b[2J\x7f");
    QTest::newRow("non-ASCII") << QByteArray("/dev/serial/by-id/usb-Dravik_Caf\xc3\xa9_\xe2\x86\x92-if00");
    QTest::newRow("not UTF-8") << QByteArray("/tmp/\xff\xfe\x80");
    QTest::newRow("blanks at both ends") << QByteArray("  /tmp/a  ");
    QByteArray everyByte;
    for (int b = 1; b < 256; ++b) everyByte += char(b);
    QTest::newRow("every byte but NUL") << everyByte;
    QTest::newRow("NUL") << QByteArray("a\0b", 3);
}

void TestPreferences::anyPortNameReadsBackExactly()
{
    QFETCH(QByteArray, name);
    const Preferences written{999, 6, false, false, {1}, name};
    const QByteArray text = prefs::write(written);
    // Still the six lines, and only the last holds the name.
    const QVector<QByteArrayView> lines = prefs::splitLines(text);
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines[5].startsWith("PORTNAME:"));
    QCOMPARE(lines[5].count(':'), 1);
    for (char c : lines[5]) QVERIFY2(c >= 0x20 && c < 0x7f, lines[5].toByteArray().constData());
    // Every other setting reads as written; the name reads back exactly.
    const LinkSettings link = prefs::parseLinkSettings(text, 9);
    const DisplaySettings display = prefs::parseDisplaySettings(text, 3);
    QCOMPARE(link.serialPort, some(999));
    QCOMPARE(link.baudRateRow, some(6));
    QCOMPARE(link.portName, std::optional(name));
    QCOMPARE(display.contrast, no());
    QCOMPARE(display.autoScroll, no());
    QCOMPARE(display.dataRows, rows({false, true, false}));
}

void TestPreferences::portName()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<QByteArray>, name);
    QCOMPARE(prefs::parseLinkSettings(text, 9).portName, name);
}

void TestPreferences::roundTrip_data()
{
    QTest::addColumn<Preferences>("preferences");
    // Every combination of the three flags and the word rows, over a spread of ports
    // and every rate row.
    const QVector<qint32> ports = {0, 1, 7, 42, 999};
    int n = 0;
    for (int row = 0; row <= 8; ++row) {
        for (int bits = 0; bits < 32; ++bits) {
            Preferences p;
            p.serialPort = ports[(row + bits) % ports.size()];
            p.baudRateRow = row;
            p.portName = (bits + row) % 3 == 0 ? QByteArray("ttyUSB") + QByteArray::number(row) : QByteArray();
            p.contrast = bits & 1;
            p.autoScroll = bits & 2;
            for (int r = 0; r < 3; ++r)
                if (bits & (4 << r)) p.dataRows.append(r);
            QTest::addRow("%d", n++) << p;
        }
    }
}

void TestPreferences::roundTrip()
{
    QFETCH(Preferences, preferences);
    const QByteArray text = prefs::write(preferences);
    const LinkSettings link = prefs::parseLinkSettings(text, 9);
    const DisplaySettings display = prefs::parseDisplaySettings(text, 3);
    Preferences back;
    back.serialPort = link.serialPort.value_or(-1);
    back.baudRateRow = link.baudRateRow.value_or(-1);
    back.portName = link.portName.value_or("missing");
    back.contrast = display.contrast.value_or(!preferences.contrast);
    back.autoScroll = display.autoScroll.value_or(!preferences.autoScroll);
    for (int r = 0; display.dataRows && r < display.dataRows->size(); ++r)
        if (display.dataRows->at(r)) back.dataRows.append(r);
    QCOMPARE(back, preferences);
}

// Whether a text is this program's preferences file at all.
void TestPreferences::whyNotOurs_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("why");  // empty: ours
    const QString notOurs = QStringLiteral("it is not a preferences file");
    QTest::newRow("as written") << QByteArray("SERIALPORT:0\nBAUDRATE:8\nCONTRAST:FALSE\nAUTOSCROLL:FALSE\nDATA:\nPORTNAME:\n") << "";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("blank lines") << QByteArray(" \n\t\r\n") << "";
    QTest::newRow("one display key") << QByteArray("DATA:1,\n") << "";
    QTest::newRow("keys inside other text") << QByteArray("# BAUDRATE:2 was 1200\n") << "";
    QTest::newRow("signed port, blanks first") << QByteArray("SERIALPORT:\t-3\n") << "";
    QTest::newRow("empty port value") << QByteArray("SERIALPORT:\n") << "";
    QTest::newRow("prose") << QByteArray("Dear diary,\ntoday the compass pointed north.\n") << notOurs;
    QTest::newRow("keys in lower case") << QByteArray("serialport:0\nbaudrate:8\n") << notOurs;
    QTest::newRow("a rate that is no number") << QByteArray("SERIALPORT:0\nBAUDRATE:banana\n")
                                              << "the value of BAUDRATE: is not a number";
    QTest::newRow("a port that is no number") << QByteArray("SERIALPORT:ttyUSB0\n")
                                              << "the value of SERIALPORT: is not a number";
    QTest::newRow("a sign alone") << QByteArray("BAUDRATE:-\n") << "the value of BAUDRATE: is not a number";
}

void TestPreferences::whyNotOurs()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    QCOMPARE(prefs::whyNotOurs(text), why);
}

QTEST_APPLESS_MAIN(TestPreferences)
#include "test_preferences.moc"
