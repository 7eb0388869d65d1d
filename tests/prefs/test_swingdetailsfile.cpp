// The swing's details file: one KEY:value a line, a later line over an earlier one,
// other lines ignored, line breaks in a value written as blanks; and a round trip
// through a folder.
#include <QTemporaryDir>
#include <QTest>

#include "prefs/swingdetailsfile.h"

using prefs::SwingDetails;

class TestSwingDetailsFile : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("installation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("due");
        QTest::newRow("nothing") << QByteArray() << QString() << QStringLiteral("turntable") << QString();
        QTest::newRow("all") << QByteArray("INSTALLATION:MV Example\nMETHOD:transit\nDUE:2027-05-04\n")
                             << QStringLiteral("MV Example") << QStringLiteral("transit") << QStringLiteral("2027-05-04");
        QTest::newRow("later wins, CR LF") << QByteArray("INSTALLATION:a\r\nINSTALLATION:b\r\n") << QStringLiteral("b")
                                           << QStringLiteral("turntable") << QString();
        QTest::newRow("key only at the start") << QByteArray(" INSTALLATION:a\nX INSTALLATION:b\nOTHER:c\n")
                                               << QString() << QStringLiteral("turntable") << QString();
    }
    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, installation);
        QFETCH(QString, method);
        QFETCH(QString, due);
        const SwingDetails d = prefs::parseSwingDetails(text);
        QCOMPARE(d.installation, installation);
        QCOMPARE(d.method, method);
        QCOMPARE(d.nextDue, due);
    }

    void roundTrip()
    {
        SwingDetails d;
        d.installation = QStringLiteral("D-EABC");
        d.position = QStringLiteral("behind the\npanel");
        d.place = QStringLiteral("Compass base, Kiel");
        d.adjuster = QStringLiteral("J. Smith");
        d.method = QStringLiteral("sighted landmark");
        d.nextDue = QStringLiteral("2027-05-04");
        QCOMPARE(prefs::swingDetailsText(d),
                 QByteArray("INSTALLATION:D-EABC\nPOSITION:behind the panel\nPLACE:Compass base, Kiel\n"
                            "ADJUSTER:J. Smith\nMETHOD:sighted landmark\nDUE:2027-05-04\n"));
        QTemporaryDir folder;
        QCOMPARE(prefs::writeSwingDetails(folder.path(), d), QString());
        d.position = QStringLiteral("behind the panel");
        QCOMPARE(prefs::readSwingDetails(folder.path()), d);
        QCOMPARE(prefs::readSwingDetails(folder.filePath(QStringLiteral("missing"))), SwingDetails{});
    }
};

QTEST_APPLESS_MAIN(TestSwingDetailsFile)
#include "test_swingdetailsfile.moc"
