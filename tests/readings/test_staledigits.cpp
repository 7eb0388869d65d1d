// The Test tab's big digits look live only while they are: a heading that came in since
// Go, with test mode running on an open link. Before the first reading they read
// "---.-"; stopped, after a start that brought no reading yet, after the port was lost
// or closed, the last heading stays in grey.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "windowfixture.h"

namespace {
QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::Active, QPalette::WindowText);
}
const QColor kGrey(128, 128, 128);
const QColor kBlack(0, 0, 0);
const QColor kYellow(255, 255, 0);
}  // namespace

class TestStaleDigits : public QObject {
    Q_OBJECT
private slots:
    void liveOnlyWhileLive_data();
    void liveOnlyWhileLive();
};

void TestStaleDigits::liveOnlyWhileLive_data()
{
    // Steps: "go" / "stop" (the Go button), "C<heading>" a sentence, "lost" the port is
    // pulled, "disconnect", "contrast" toggles the option.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("before anything") << QStringList{} << "---.-" << kGrey;
    QTest::newRow("started, no reading yet") << QStringList{"go"} << "---.-" << kGrey;
    QTest::newRow("a reading") << QStringList{"go", "C315.4"} << "315.4" << kBlack;
    QTest::newRow("a reading, contrast") << QStringList{"contrast", "go", "C315.4"} << "315.4" << kYellow;
    QTest::newRow("stopped") << QStringList{"go", "C315.4", "stop"} << "315.4" << kGrey;
    QTest::newRow("stopped, contrast") << QStringList{"go", "C315.4", "stop", "contrast"} << "315.4" << kGrey;
    QTest::newRow("started again, no reading yet") << QStringList{"go", "C315.4", "stop", "go"} << "315.4" << kGrey;
    QTest::newRow("started again, a reading")
        << QStringList{"go", "C315.4", "stop", "go", "C10"} << "010.0" << kBlack;
    QTest::newRow("port lost") << QStringList{"go", "C315.4", "lost"} << "315.4" << kGrey;
    QTest::newRow("disconnected") << QStringList{"go", "C315.4", "disconnect"} << "315.4" << kGrey;
}

void TestStaleDigits::liveOnlyWhileLive()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(QColor, colour);

    WindowFixture f;
    WdwMain& w = *f.window;
    // Opened through the window's own catalog, so that what the port delivers is read.
    w.connectionTab()->mSerialPort = 0;
    w.connectionTab()->TryOpenSerialAndConnect();
    w.link()->mReadConfiguration = false;
    QVERIFY(f.port->deliver("$h*68\r\n"));
    QTRY_VERIFY(w.link()->mConnected);
    w.TabMain->setCurrentIndex(3);
    TestTab& tab = *w.testTab();
    for (const QString& step : steps) {
        if (step == QLatin1String("go") || step == QLatin1String("stop")) {
            tab.PushTestGo->click();
        } else if (step.startsWith(QLatin1Char('C'))) {
            QVERIFY(f.port->deliver("$" + step.toLatin1() + "*00\r\n"));
            QTRY_COMPARE(tab.mHeading, step.mid(1).toFloat());
        } else if (step == QLatin1String("lost")) {
            f.port->pull();
            QTRY_VERIFY(!w.link()->LinkIsLive());
        } else if (step == QLatin1String("disconnect")) {
            w.connectionTab()->PushDisconnect->click();
        } else if (step == QLatin1String("contrast")) {
            tab.CheckContrast->click();
        }
    }
    QTRY_COMPARE(tab.StaticReadingHeadingValue->text(), text);
    QCOMPARE(textColour(tab.StaticReadingHeadingValue), colour);
    QCOMPARE(tab.readingLive(), colour != kGrey);
}

QTEST_MAIN(TestStaleDigits)
#include "test_staledigits.moc"
