// Every writer of the window aimed at what is not a file (a null device node, a FIFO, a
// socket, a folder, all made in a temporary folder): a device is written into where
// the user chose it, and refused for the preferences; the others are refused with a
// message that names them; each is still what it was, and nothing is written beside it.
// The window never waits on the path: a blocked open would trip the alarm.
#include <QDir>
#include <QtTest>
#include <unistd.h>

#include "readings/headingswing.h"
#include "pathnodes.h"
#include "ui/linetab.h"
#include "windowfixture.h"

namespace {
enum class Writer { DataLog, SystemLog, Calibration, SwingTable, SwingReport, Recording, Preferences };

const char* writerName(Writer writer)
{
    switch (writer) {
    case Writer::DataLog: return "data log export";
    case Writer::SystemLog: return "system log export";
    case Writer::Calibration: return "calibration export";
    case Writer::SwingTable: return "swing export";
    case Writer::SwingReport: return "swing report";
    case Writer::Recording: return "line recording";
    case Writer::Preferences: return "preferences";
    }
    return "?";
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}  // namespace

class TestSaveTargets : public QObject {
    Q_OBJECT
private slots:
    void everyWriter_data();
    void everyWriter();
};

void TestSaveTargets::everyWriter_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<Node>("node");
    QTest::addColumn<QString>("why");  // empty: written into
    for (Writer writer : {Writer::DataLog, Writer::SystemLog, Writer::Calibration, Writer::SwingTable,
                          Writer::SwingReport, Writer::Recording, Writer::Preferences}) {
        const bool devices = writer != Writer::Preferences;
        QTest::addRow("%s, null device", writerName(writer))
            << writer << Node::NullDevice << (devices ? QString() : QStringLiteral("it is a device, not a file"));
        QTest::addRow("%s, FIFO", writerName(writer)) << writer << Node::Fifo << QStringLiteral("it is a FIFO, not a file");
        QTest::addRow("%s, socket", writerName(writer)) << writer << Node::Socket << QStringLiteral("it is a socket, not a file");
        QTest::addRow("%s, folder", writerName(writer)) << writer << Node::Folder << QStringLiteral("it is a folder, not a file");
    }
}

void TestSaveTargets::everyWriter()
{
    QFETCH(Writer, writer);
    QFETCH(Node, node);
    QFETCH(QString, why);
    WindowFixture f;
    f.connect();
    WdwMain& w = *f.window;
    QTemporaryDir folder;
    // The preferences file's place is fixed; the others are chosen in the save dialog.
    const QString path = writer == Writer::Preferences ? QDir(f.prefsFolder.path()).filePath("DravikStudio.pref")
                                                       : folder.filePath(QStringLiteral("chosen"));
    const QString where = QFileInfo(path).absolutePath();
    if (const QString cannot = makeNode(node, path); !cannot.isEmpty()) {
        if (node == Node::NullDevice) QSKIP(qPrintable(cannot));
        QFAIL(qPrintable(cannot));
    }
    const NodeState before = nodeState(path);
    const QStringList namesBefore = entries(where);
    f.settle();

    alarm(20);  // a window blocked on the path fails rather than hangs
    if (writer != Writer::Preferences) f.prompter.prepareSave(path);
    switch (writer) {
    case Writer::DataLog: w.dataLoggerTab()->PushDataLogExport_Action(); break;
    case Writer::SystemLog: w.systemLogTab()->PushSystemLogExport_Action(); break;
    case Writer::Calibration: w.calibrationTab()->PushCalibrationExport_Action(); break;
    case Writer::SwingTable: w.headingSwing()->PushSwingExport_Action(); break;
    case Writer::SwingReport: w.headingSwing()->PushSwingReport_Action(); break;
    case Writer::Recording:
        w.lineTab()->PushLineRecord_Action();
        if (why.isEmpty()) {
            QCOMPARE(w.lineTab()->PushLineRecord->text(), QStringLiteral("Stop"));
            w.lineTab()->PushLineRecord_Action();  // stops it
            QCOMPARE(w.lineTab()->StaticLineStatus->text(), QStringLiteral("Recording saved to %1.").arg(path));
        }
        break;
    case Writer::Preferences: w.UpdatePreferenceFile(); break;
    }
    alarm(0);
    QVERIFY2(f.prompter.unprepared.isEmpty(), qPrintable(f.prompter.unprepared));

    const QString shown = QDir::toNativeSeparators(path);
    if (writer == Writer::Preferences) {
        QVERIFY(f.prompter.shown.isEmpty());
        QCOMPARE(f.newLog(), QStringList{QStringLiteral("Could not write preferences file %1: %2").arg(path, why)});
    } else if (why.isEmpty()) {
        QCOMPARE(f.prompter.shown, QStringList{});
    } else if (writer == Writer::Recording) {
        QCOMPARE(f.prompter.shown, QStringList{QStringLiteral("Can not record to %1: %2").arg(path, why)});
        QCOMPARE(w.lineTab()->PushLineRecord->text(), QStringLiteral("Record…"));
    } else {
        QCOMPARE(f.prompter.shown, QStringList{QStringLiteral("The file %1 could not be written: %2").arg(shown, why)});
    }
    // Still the very node it was, and nothing beside it.
    QCOMPARE(nodeState(path), before);
    QCOMPARE(entries(where), namesBefore);
}

QTEST_MAIN(TestSaveTargets)
#include "test_savetargets.moc"
