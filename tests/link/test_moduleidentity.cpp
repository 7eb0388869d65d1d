// Who answered on a link, compared with who answered before: the log's line when it
// is another module or none, and the mark on data collected from another.
#include <QTemporaryDir>
#include <QtTest>

#include "link/identitywatch.h"
#include "prefs/modulefile.h"

namespace {
// Fields run board, module name, id, as the described rows show; kAOtherBoard differs from kA only
// in its board, kB in its name and id.
const ModuleIdentity kA{"Dravik board 1.2", "Zuno compass 3.1", "5"};
const ModuleIdentity kAOtherBoard{"Dravik board 1.3", "Zuno compass 3.1", "5"};
const ModuleIdentity kB{"Dravik board 1.2", "Zuno compass 3.2", "7"};
}  // namespace

class TestModuleIdentity : public QObject {
    Q_OBJECT
private slots:
    void described_data();
    void described();
    void watchAcrossLinks_data();
    void watchAcrossLinks();
    void previousModuleNote_data();
    void previousModuleNote();
    void rememberedBetweenRuns();
};

void TestModuleIdentity::described_data()
{
    QTest::addColumn<ModuleIdentity>("identity");
    QTest::addColumn<QString>("text");
    // describe() gives the name, then ", id" and the id, then ", board" and the board, leaving out
    // what is empty; with no name it says "an unnamed module", and with nothing at all it says "no
    // module".
    QTest::newRow("all") << kA << "Zuno compass 3.1, id 5, board Dravik board 1.2";
    QTest::newRow("no board") << ModuleIdentity{"", "Zuno", "20"} << "Zuno, id 20";
    QTest::newRow("board only") << ModuleIdentity{"CB-2", "", ""} << "an unnamed module, board CB-2";
    QTest::newRow("none") << ModuleIdentity{} << "no module";
}

void TestModuleIdentity::described()
{
    QFETCH(ModuleIdentity, identity);
    QFETCH(QString, text);
    QCOMPARE(identity.describe(), text);
}

// Each step: "A", "B", "A'" (A on another board) identify that module on ttyUSB0;
// "-" is a silence; "o" opens a new link. The log lines the steps produce, in order,
// and who the program talks to at the end.
void TestModuleIdentity::watchAcrossLinks_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<ModuleIdentity>("current");
    // The expected lines are built from describe(), so they follow its wording rather than repeat
    // it.
    const QString a = kA.describe();
    const QString b = kB.describe();
    QTest::newRow("first module: nothing to tell") << "A" << QStringList{} << kA;
    // The same identity on each new link is no news: nothing is logged.
    QTest::newRow("same module again") << "A o A o A" << QStringList{} << kA;
    QTest::newRow("another module")
        << "A o B" << QStringList{"Another module answered on ttyUSB0: " + b + " (was " + a + ")."} << kB;
    QTest::newRow("back to the first")
        << "A o B o A"
        << QStringList{"Another module answered on ttyUSB0: " + b + " (was " + a + ").",
                       "Another module answered on ttyUSB0: " + a + " (was " + b + ")."}
        << kA;
    // The board is part of the identity: kAOtherBoard counts as another module even though its
    // name and id match kA.
    QTest::newRow("the board counts")
        << "A o A'" << QStringList{"Another module answered on ttyUSB0: " + kAOtherBoard.describe() + " (was " + a + ")."}
        << kAOtherBoard;
    QTest::newRow("silence where a module was") << "A o -" << QStringList{"No module answered on ttyUSB0 (was " + a + ")."}
                                               << ModuleIdentity{};
    // A second silence on the same link adds no line.
    QTest::newRow("silence told once per link") << "A o - -" << QStringList{"No module answered on ttyUSB0 (was " + a + ")."}
                                                << ModuleIdentity{};
    QTest::newRow("silence, then the same module") << "A o - o A"
                                                   << QStringList{"No module answered on ttyUSB0 (was " + a + ")."} << kA;
    // A silence empties current() but not the module it is compared against: B is still told as
    // "was" A.
    QTest::newRow("silence, then another")
        << "A o - o B"
        << QStringList{"No module answered on ttyUSB0 (was " + a + ").",
                       "Another module answered on ttyUSB0: " + b + " (was " + a + ")."}
        << kB;
    // A silence is only told when some module was known before it.
    QTest::newRow("silence with no module ever known") << "o -" << QStringList{} << ModuleIdentity{};
    // On a link where a module has already answered, a later silence leaves it current and says
    // nothing.
    QTest::newRow("silence after the answer on the same link") << "A -" << QStringList{} << kA;
}

void TestModuleIdentity::watchAcrossLinks()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, lines);
    QFETCH(ModuleIdentity, current);
    IdentityWatch watch;
    QStringList told;
    const QString port = QStringLiteral("ttyUSB0");
    for (const QString& step : steps.split(' ')) {
        QString line;
        // Each identified() or silent() call hands back the line to log, and an empty text means
        // nothing to tell; "o" gives no line.
        if (step == "A") line = watch.identified(port, kA);
        else if (step == "A'") line = watch.identified(port, kAOtherBoard);
        else if (step == "B") line = watch.identified(port, kB);
        else if (step == "-") line = watch.silent(port);
        else if (step == "o") watch.linkOpened();
        if (!line.isEmpty()) told << line;
    }
    QCOMPARE(told, lines);
    QCOMPARE(watch.current(), current);
}

void TestModuleIdentity::previousModuleNote_data()
{
    QTest::addColumn<ModuleIdentity>("owner");
    QTest::addColumn<ModuleIdentity>("now");
    QTest::addColumn<QString>("note");
    QTest::newRow("same module") << kA << kA << QString();
    QTest::newRow("data of no known module") << ModuleIdentity{} << kB << QString();
    QTest::newRow("another module now") << kA << kB << "These points are from the previous module: Zuno compass 3.1 (id 5).";
    QTest::newRow("none now") << kA << ModuleIdentity{} << "These points are from the previous module: Zuno compass 3.1 (id 5).";
    QTest::newRow("another board") << kA << kAOtherBoard << "These points are from the previous module: Zuno compass 3.1 (id 5).";
}

void TestModuleIdentity::previousModuleNote()
{
    QFETCH(ModuleIdentity, owner);
    QFETCH(ModuleIdentity, now);
    QFETCH(QString, note);
    // The leading :: reaches the free function, which the slot of the same name hides inside the
    // class.
    QCOMPARE(::previousModuleNote(QStringLiteral("These points"), owner, now), note);
}

// The module of the last run is compared with the first that answers in this one; its
// file keeps texts as the module gave them, a line break made a blank.
void TestModuleIdentity::rememberedBetweenRuns()
{
    QTemporaryDir folder;
    // A folder with no module file reads as the empty identity.
    QCOMPARE(prefs::readModule(folder.path()), ModuleIdentity{});
    const ModuleIdentity odd{"CB-2\nBOARD:x", "Zuno: 3.1", "5"};
    // An empty text back from writeModule is what this test takes as written.
    QCOMPARE(prefs::writeModule(folder.path(), odd), QString());
    // The line break inside the board became a blank, and the colons inside the texts are kept as
    // they were.
    QCOMPARE(prefs::readModule(folder.path()), (ModuleIdentity{"CB-2 BOARD:x", "Zuno: 3.1", "5"}));
    QCOMPARE(prefs::writeModule(folder.path(), kA), QString());
    IdentityWatch nextRun;
    // remember() sets the module to compare against without making it current, so current() stays
    // empty until one answers, and kB is then told as another module, "was" kA.
    nextRun.remember(prefs::readModule(folder.path()));
    QCOMPARE(nextRun.current(), ModuleIdentity{});
    QCOMPARE(nextRun.identified("ttyUSB0", kB),
             "Another module answered on ttyUSB0: " + kB.describe() + " (was " + kA.describe() + ").");
}

QTEST_APPLESS_MAIN(TestModuleIdentity)
#include "test_moduleidentity.moc"
