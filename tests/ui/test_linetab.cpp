// The "Line" tab in a real window on a scripted port: rows both ways with their times,
// the command field sending as the window sends, refusals while a mode owns the line,
// a stream started here halted on leaving, pause, filter, hex, the rows kept, and the
// recording of a session.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "link/linerecording.h"
#include "link/linetext.h"
#include "pathnodes.h"
#include "ui/linetab.h"
#include "ui/linetrafficmodel.h"
#include "windowfixture.h"

namespace {
const QDateTime kStart(QDate(2026, 12, 13), QTime(14, 2, 11, 250));

int tabNamed(const WdwMain& w, const QString& caption)
{
    for (int i = 0; i < w.TabMain->count(); ++i)
        if (w.TabMain->tabText(i) == caption) return i;
    return -1;
}

// The window opens the port through its own catalog (so the tab hears it), the module
// answers the halt, and the configuration read is skipped.
void connectThroughCatalog(WindowFixture& f)
{
    WdwMain& w = *f.window;
    w.connectionTab()->mSerialPort = 0;
    w.connectionTab()->TryOpenSerialAndConnect();
    w.link()->mReadConfiguration = false;
    f.port->deliver("$h*68\r\n");
    QTRY_VERIFY(w.link()->mConnected);
    f.settle();
}

QStringList rowTexts(LineTrafficModel* model, int column = LineTrafficModel::Text)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r) texts << model->index(r, column).data().toString();
    return texts;
}
}  // namespace

class TestLineTab : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tabComesAfterTheSix();
    void rowsBothWaysWithTimes();
    void sendsAsTheWindowSends_data();
    void sendsAsTheWindowSends();
    void refusedWhileAModeOwnsTheLine_data();
    void refusedWhileAModeOwnsTheLine();
    void historyUpAndDown();
    void streamStartedHereHaltsOnLeaving_data();
    void streamStartedHereHaltsOnLeaving();
    void typedReplyChangesNothing();
    void errorReplyIsLoggedWithItsCommand_data();
    void errorReplyIsLoggedWithItsCommand();
    void pauseFilterAndHex();
    void keepsTheNewestRowsAndSaysSo();
    void recordsEveryByteWithItsTime();
    void longLineIsOneRowAndOneEvent();
    void unwritableTargetGetsAMessage_data();
    void unwritableTargetGetsAMessage();

private:
    void showLineTab() { f->window->TabMain->setCurrentIndex(mLineIndex); }
    void type(const QString& text, bool enter = false)
    {
        tab->EditLineCommand->setText(text);
        if (enter) QTest::keyClick(tab->EditLineCommand, Qt::Key_Return);
        else tab->PushLineSend->click();
    }

    WindowFixture* f = nullptr;
    LineTab* tab = nullptr;
    int mLineIndex = -1;
};

void TestLineTab::init()
{
    f = new WindowFixture;
    f->clock.fixNow(kStart);
    tab = f->window->lineTab();
    QVERIFY(tab);
    mLineIndex = tabNamed(*f->window, "Line");
    connectThroughCatalog(*f);
}

void TestLineTab::cleanup()
{
    delete f;
    f = nullptr;
}

void TestLineTab::tabComesAfterTheSix()
{
    QVERIFY(mLineIndex >= 6);
    QCOMPARE(tab->tabIndex(), mLineIndex);
    QCOMPARE(f->window->tabPage(mLineIndex), tab->ListLineTraffic->parentWidget());
    for (const char* name : {"ListLineTraffic", "CheckLinePause", "CheckLineHex", "EditLineCommand", "PushLineSend",
                             "PushLineRecord", "EditLineFilter"})
        QVERIFY2(f->window->findChild<QWidget*>(name), name);
    QCOMPARE(tab->PushLineSend->text(), "Send");
    QCOMPARE(tab->PushLineRecord->text(), "Record…");
    QCOMPARE(tab->CheckLinePause->text(), "Pause");
}

void TestLineTab::rowsBothWaysWithTimes()
{
    showLineTab();
    type("id?");
    f->clock.fixNow(kStart.addMSecs(12));
    f->port->deliver("$id=7*07\r\n$id=7*08\r\n");
    QTRY_COMPARE(tab->traffic().end(), 6);
    f->clock.fixNow(kStart.addMSecs(40));
    f->port->deliver("$C12");  // the rest of this line comes later
    LineTrafficModel* model = tab->model();
    // The connection's halt, its reply and the rate query come first.
    QTRY_COMPARE(model->rowCount(), 6);
    QCOMPARE(rowTexts(model), (QStringList{"h\\r", "$h*68\\r\\n", "b?\\r", "id?\\r", "$id=7*07\\r\\n", "$id=7*08\\r\\n"}));
    QCOMPARE(rowTexts(model, LineTrafficModel::Direction).mid(2),
             (QStringList{"→ module", "→ module", "← module", "← module"}));
    QCOMPARE(rowTexts(model, LineTrafficModel::Time).mid(3), (QStringList{"14:02:11.250", "14:02:11.262", "14:02:11.262"}));
    QCOMPARE(rowTexts(model, LineTrafficModel::Gap).mid(3), (QStringList{"0", "12", "0"}));
    QCOMPARE(rowTexts(model, LineTrafficModel::Checksum).mid(1), (QStringList{"ok", "", "", "ok", "wrong"}));
    // An incomplete line is shown once it has waited.
    f->clock.fixNow(kStart.addMSecs(40 + LineTraffic::kIncompleteLineMs));
    QTRY_COMPARE(model->rowCount(), 7);
    QCOMPARE(rowTexts(model).last(), "$C12");
}

void TestLineTab::sendsAsTheWindowSends_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("singleCharacterHalt");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("query, Send") << "id?" << false << false << QByteArray("id?\r");
    QTest::newRow("query, Enter") << "mag_dec?" << false << true << QByteArray("mag_dec?\r");
    QTest::newRow("halt with a carriage return") << "h" << false << false << QByteArray("h\r");
    QTest::newRow("single-character halt") << "h" << true << true << QByteArray("h");
    QTest::newRow("other commands keep their carriage return") << "halt?" << true << false << QByteArray("halt?\r");
    QTest::newRow("empty: a carriage return alone") << "" << false << true << QByteArray("\r");
    QTest::newRow("blanks as typed") << " sn? " << false << false << QByteArray(" sn? \r");
}

void TestLineTab::sendsAsTheWindowSends()
{
    QFETCH(QString, typed);
    QFETCH(bool, singleCharacterHalt);
    QFETCH(bool, enter);
    QFETCH(QByteArray, written);
    {
        // Set as the configuration read sets it: the module is not told.
        const bool reading = std::exchange(f->window->link()->mReadConfiguration, true);
        f->window->configurationTab()->CheckSingleCharacterHalt->setChecked(singleCharacterHalt);
        f->window->link()->mReadConfiguration = reading;
    }
    showLineTab();
    type(typed, enter);
    QCOMPARE(f->port->takeWritten(), written);
    QCOMPARE(tab->EditLineCommand->text(), QString());
    QCOMPARE(tab->StaticLineStatus->text(), QStringLiteral("Sent \"%1\".").arg(typed));
}

void TestLineTab::refusedWhileAModeOwnsTheLine_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("word");
    QTest::newRow("test mode") << "mTestGoing" << "test mode is running";
    QTest::newRow("data logging") << "mDataLogging" << "data logging is running";
    QTest::newRow("calibration") << "mUserCalibration" << "the calibration is running";
    QTest::newRow("no port") << "" << "no port is open";
    QTest::newRow("not ASCII") << "text" << "printable ASCII";
}

void TestLineTab::refusedWhileAModeOwnsTheLine()
{
    QFETCH(QString, flag);
    QFETCH(QString, word);
    WdwMain& w = *f->window;
    showLineTab();
    if (flag == "mTestGoing") w.link()->mTestGoing = true;
    if (flag == "mDataLogging") w.link()->mDataLogging = true;
    if (flag == "mUserCalibration") w.link()->mUserCalibration = true;
    if (flag.isEmpty()) w.PushDisconnect_Action();
    f->settle();
    type(flag == "text" ? QStringLiteral("mag_dec=1°") : QStringLiteral("id?"));
    QCOMPARE(f->port->takeWritten(), QByteArray());
    QVERIFY2(tab->StaticLineStatus->text().contains(word), qPrintable(tab->StaticLineStatus->text()));
    QVERIFY(tab->StaticLineStatus->text().startsWith("Not sent"));
    QVERIFY(!tab->EditLineCommand->text().isEmpty());  // kept for another try
}

void TestLineTab::historyUpAndDown()
{
    showLineTab();
    type("id?");
    type("sn?", true);
    tab->EditLineCommand->setText("ha");
    QStringList seen;
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(tab->EditLineCommand, key);
        seen << tab->EditLineCommand->text();
    }
    QCOMPARE(seen, (QStringList{"sn?", "id?", "id?", "sn?", "ha"}));
}

void TestLineTab::streamStartedHereHaltsOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("singleCharacterHalt");
    QTest::addColumn<QByteArray>("onLeaving");
    QTest::newRow("go, halt with carriage return") << "go" << false << QByteArray("h\r");
    QTest::newRow("go, single-character halt") << "go" << true << QByteArray("h");
    QTest::newRow("no stream") << "id?" << false << QByteArray();
    QTest::newRow("halted here already") << "go,h" << false << QByteArray();
}

void TestLineTab::streamStartedHereHaltsOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(bool, singleCharacterHalt);
    QFETCH(QByteArray, onLeaving);
    {
        // Set as the configuration read sets it: the module is not told.
        const bool reading = std::exchange(f->window->link()->mReadConfiguration, true);
        f->window->configurationTab()->CheckSingleCharacterHalt->setChecked(singleCharacterHalt);
        f->window->link()->mReadConfiguration = reading;
    }
    showLineTab();
    for (const QString& command : typed.split(',')) type(command);
    // The stream shows on the tab: the window itself has no mode running.
    f->port->deliver("$C12.5*00\r\n$C12.6*00\r\n");
    QTRY_VERIFY(rowTexts(tab->model()).contains("$C12.6*00\\r\\n"));
    QCOMPARE(f->window->testTab()->mHeading, 0.0f);
    f->settle();
    f->window->TabMain->setCurrentIndex(0);
    QCOMPARE(f->port->takeWritten(), onLeaving);
    QVERIFY(!tab->streamStarted());
    // Coming back and leaving again sends nothing more.
    showLineTab();
    f->window->TabMain->setCurrentIndex(1);
    QCOMPARE(f->port->takeWritten(), QByteArray());
}

void TestLineTab::typedReplyChangesNothing()
{
    WdwMain& w = *f->window;
    QVERIFY(w.configurationTab()->RadioCompassDegrees->isChecked());
    showLineTab();
    type("uc=m");
    f->port->deliver("$uc=m*4F\r\n");
    QTRY_COMPARE(tab->model()->rowCount(), 5);
    QTest::qWait(50);
    QVERIFY(w.configurationTab()->RadioCompassDegrees->isChecked());
    QCOMPARE(f->port->takeWritten(), QByteArray("uc=m\r"));
    QVERIFY(f->newLog().isEmpty());
}

// The module's error reply to a typed command: the log says which command it did not
// take, and the red lamp's tooltip says the same until a plain line ends the error.
void TestLineTab::errorReplyIsLoggedWithItsCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    QTest::newRow("unknown") << "bogus" << QByteArray("$E001*\r\n")
                             << "The module did not understand \"bogus\" (E001).";
    QTest::newRow("bad value") << "sn=x" << QByteArray("$E002*2A\r\n") << "The module answered \"sn=x\" with error E002.";
}

void TestLineTab::errorReplyIsLoggedWithItsCommand()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    WdwMain& w = *f->window;
    QWidget* lamp = w.connectionTab()->CanvasConnected;
    QCOMPARE(lamp->toolTip(), "Connected");
    showLineTab();
    type(command, true);
    QCOMPARE(f->port->takeWritten(), command.toLatin1() + "\r");
    f->settle();
    f->port->deliver(reply);
    QTRY_VERIFY(w.link()->mError);
    QCOMPARE(f->newLog(), QStringList{text});
    QCOMPARE(lamp->toolTip(), "Error: " + text);
    // A reading with an error mark is named, not logged.
    f->settle();
    f->port->deliver("$C12.0:E004*00\r\n");
    QTRY_COMPARE(lamp->toolTip(), "Error: The module marked what it sent with an error (E004).");
    f->port->deliver("$sn=m*00\r\n");
    QTRY_VERIFY(!w.link()->mError);
    QVERIFY(lamp->toolTip().startsWith("Connected"));
    QVERIFY(f->newLog().isEmpty());
}

void TestLineTab::pauseFilterAndHex()
{
    showLineTab();
    type("id?");
    f->port->deliver("$id=7*07\r\n");
    LineTrafficModel* model = tab->model();
    QTRY_COMPARE(model->rowCount(), 5);  // after the connection's three
    tab->CheckLinePause->setChecked(true);
    type("sn?");
    f->port->deliver("$sn=m*00\r\n");
    QTRY_COMPARE(tab->traffic().end(), 7);  // kept while paused
    QTest::qWait(300);
    QCOMPARE(model->rowCount(), 5);
    QTRY_VERIFY2(tab->StaticLineKept->text().contains("Paused: 2 new rows kept"), qPrintable(tab->StaticLineKept->text()));
    tab->CheckLinePause->setChecked(false);
    QCOMPARE(model->rowCount(), 7);
    QVERIFY(!tab->StaticLineKept->text().contains("Paused"));

    tab->EditLineFilter->setText("=");
    QCOMPARE(rowTexts(model), (QStringList{"$id=7*07\\r\\n", "$sn=m*00\\r\\n"}));
    f->port->deliver("$b=8*00\r\n");
    QTRY_COMPARE(tab->traffic().end(), 8);
    type("b?");
    QTRY_COMPARE(rowTexts(model), (QStringList{"$id=7*07\\r\\n", "$sn=m*00\\r\\n", "$b=8*00\\r\\n"}));
    tab->CheckLineHex->setChecked(true);
    QCOMPARE(model->rowCount(), 0);  // no hex text contains "="
    tab->EditLineFilter->setText("3F 0D");
    QCOMPARE(rowTexts(model), (QStringList{"62 3F 0D", "69 64 3F 0D", "73 6E 3F 0D", "62 3F 0D"}));
    tab->EditLineFilter->clear();
    QCOMPARE(model->rowCount(), 9);
    tab->CheckLineHex->setChecked(false);
    QCOMPARE(rowTexts(model).last(), "b?\\r");
}

void TestLineTab::keepsTheNewestRowsAndSaysSo()
{
    QByteArray many;
    for (int i = 0; i < LineTraffic::kDefaultCapacity + 50; ++i) many += "$C" + QByteArray::number(i) + "*00\r\n";
    const qint64 before = tab->traffic().end();  // the connection's rows
    f->port->deliver(many);
    QTRY_COMPARE(tab->traffic().end(), before + LineTraffic::kDefaultCapacity + 50);
    QCOMPARE(tab->traffic().first(), before + 50);
    // Hidden, the table did not follow; shown, it holds the newest rows.
    QCOMPARE(tab->model()->rowCount(), 0);
    showLineTab();
    QCOMPARE(tab->model()->rowCount(), LineTraffic::kDefaultCapacity);
    QCOMPARE(rowTexts(tab->model()).last(), QStringLiteral("$C%1*00\\r\\n").arg(LineTraffic::kDefaultCapacity + 49));
    const QString word = QStringLiteral("%1 older rows dropped: the newest %2 are kept")
                             .arg(QLocale().toString(before + 50), QLocale().toString(LineTraffic::kDefaultCapacity));
    QVERIFY2(tab->StaticLineKept->text().contains(word), qPrintable(tab->StaticLineKept->text()));
}

void TestLineTab::recordsEveryByteWithItsTime()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("session.txt");
    f->prompter.prepareSave(path);
    showLineTab();
    tab->PushLineRecord->click();
    QCOMPARE(f->prompter.lastDefaultName, "ZunoStudioSession");
    QCOMPARE(tab->PushLineRecord->text(), "Stop");
    QVERIFY(tab->recorder().recording());
    const qint64 before = tab->traffic().end();

    f->clock.fixNow(kStart.addMSecs(100));
    type("b?");
    f->clock.fixNow(kStart.addMSecs(130));
    f->port->deliver("$b=8*");
    QTRY_VERIFY(tab->traffic().hasIncompleteLine());
    f->port->deliver("00\r\n\x7f\\\r\n");
    QTRY_COMPARE(tab->traffic().end(), before + 3);
    // Written within half a second of the recording's time, without a Stop.
    f->clock.fixNow(kStart.addMSecs(700));
    type("h");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const linerecording::Reading early = linerecording::read(file.readAll());
    QCOMPARE(early.events.size(), 4);
    file.close();

    f->clock.fixNow(kStart.addMSecs(800));
    f->port->deliver("half");
    QTRY_VERIFY(tab->traffic().hasIncompleteLine());
    tab->PushLineRecord->click();
    QCOMPARE(tab->PushLineRecord->text(), "Record…");
    QVERIFY(!tab->recorder().recording());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const linerecording::Reading reading = linerecording::read(file.readAll());
    QVERIFY(reading.problems.isEmpty());
    using linerecording::Event;
    const QList<Event> expected = {
        {100, LineDirection::ToModule, "b?\r"},      {130, LineDirection::FromModule, "$b=8*00\r\n"},
        {130, LineDirection::FromModule, "\x7f\\\r\n"}, {700, LineDirection::ToModule, "h\r"},
        {800, LineDirection::FromModule, "half"},
    };
    QCOMPARE(reading.events, expected);
    QVERIFY(tab->StaticLineStatus->text().contains("saved"));
}

// A line of 5 KiB, which comes in several reads: one row and one event, whole.
void TestLineTab::longLineIsOneRowAndOneEvent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("session.txt");
    f->prompter.prepareSave(path);
    showLineTab();
    tab->PushLineRecord->click();
    QVERIFY(tab->recorder().recording());
    const qint64 before = tab->traffic().end();
    const QByteArray line = "$" + QByteArray(5 * 1024, 'x') + "*00\r\n";
    f->clock.fixNow(kStart.addMSecs(100));
    f->port->deliver(line.left(4096));
    QTRY_VERIFY(tab->traffic().hasIncompleteLine());
    f->port->deliver(line.mid(4096));
    QTRY_COMPARE(tab->traffic().end(), before + 1);
    QTRY_COMPARE(tab->model()->rowCount(), int(before + 1));
    QCOMPARE(rowTexts(tab->model()).last(), linetext::shown(line));
    tab->PushLineRecord->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const linerecording::Reading reading = linerecording::read(file.readAll());
    QVERIFY(reading.problems.isEmpty());
    QCOMPARE(reading.events, (QList<linerecording::Event>{{100, LineDirection::FromModule, line}}));
}

void TestLineTab::unwritableTargetGetsAMessage_data()
{
    QTest::addColumn<QString>("target");
    // A path below a plain file cannot be created, whoever runs the test.
    QTest::newRow("below a plain file") << "plain/session.txt";
    // Opens, but takes no byte: the first write fails. A full device node of the test's
    // own, never the machine's.
    QTest::newRow("a full disk") << "full";
}

void TestLineTab::unwritableTargetGetsAMessage()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QFile blocker(dir.filePath("plain"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir.filePath(target);
    if (target == "full") {
        if (const QString why = makeNode(Node::FullDevice, path); !why.isEmpty()) QSKIP(qPrintable(why));
    }
    f->prompter.prepareSave(path);
    showLineTab();
    const QString statusBefore = tab->StaticLineStatus->text();
    tab->PushLineRecord->click();
    QCOMPARE(f->prompter.shown.size(), 1);
    QVERIFY2(f->prompter.shown[0].startsWith("Can not record to " + path + ": "), qPrintable(f->prompter.shown[0]));
    QCOMPARE(tab->PushLineRecord->text(), "Record…");
    QVERIFY(!tab->recorder().recording());
    QCOMPARE(tab->StaticLineStatus->text(), statusBefore);
    // Cancel in the dialog changes nothing either.
    f->prompter.prepareSave(QString());
    tab->PushLineRecord->click();
    QCOMPARE(f->prompter.shown.size(), 1);
    QVERIFY(!tab->recorder().recording());
}

QTEST_MAIN(TestLineTab)
#include "test_linetab.moc"
