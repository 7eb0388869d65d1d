// Calibration points collected from one module, then another module (or none) answers:
// the points stay, marked as the previous module's, until a calibration of the module
// now replaces them.
#include <QLabel>
#include <QtTest>

#include "windowfixture.h"

namespace {
void identify(WdwMain& w, const QString& board, const QString& module, const QString& id)
{
    ConnectionTab* c = w.connectionTab();
    c->ClearModuleIdentity();
    c->boardInfoRead(board);
    c->moduleInfoRead(module);
    w.link()->mModuleID = id;
    c->moduleIdentified();
}

void collect(WdwMain& w, int points)
{
    CalibrationTab* t = w.calibrationTab();
    t->calibrationStarted();
    for (int i = 0; i < points; ++i) t->calibrationPoint(float(i), float(-i));
}
}  // namespace

class TestPreviousModule : public QObject {
    Q_OBJECT
private slots:
    void calibrationPointsMarked();
    void longNameFitsItsLine();
};

void TestPreviousModule::calibrationPointsMarked()
{
    WindowFixture f;
    f.connect();
    WdwMain& w = *f.window;
    QLabel* note = w.calibrationTab()->StaticCalibrationModule;
    identify(w, "CB-2", "Zuno 3.1", "5");
    collect(w, 3);
    QCOMPARE(note->text(), QString());
    // The same module on the next link: nothing to say.
    identify(w, "CB-2", "Zuno 3.1", "5");
    QCOMPARE(note->text(), QString());
    identify(w, "CB-2", "Zuno 3.2", "7");
    const QString previous = "These points are from the previous module: Zuno 3.1 (id 5).";
    QCOMPARE(note->text(), previous);
    QCOMPARE(w.calibrationTab()->mUserCalDataCount, 3);
    QCOMPARE(f.newLog().last(), QString("Another module answered on ttyTEST: Zuno 3.2, id 7, board CB-2 (was Zuno "
                                        "3.1, id 5, board CB-2)."));
    // The first module back: its points are its own again.
    identify(w, "CB-2", "Zuno 3.1", "5");
    QCOMPARE(note->text(), QString());
    identify(w, "CB-2", "Zuno 3.2", "7");
    QCOMPARE(note->text(), previous);
    // A calibration of the module now replaces them.
    collect(w, 2);
    QCOMPARE(note->text(), QString());
    identify(w, "CB-2", "Zuno 3.1", "5");
    QCOMPARE(note->text(), "These points are from the previous module: Zuno 3.2 (id 7).");
}

// However long the module's name, the line stays one line within its label, the whole
// text in its tooltip.
void TestPreviousModule::longNameFitsItsLine()
{
    WindowFixture f;
    f.connect();
    WdwMain& w = *f.window;
    QLabel* note = w.calibrationTab()->StaticCalibrationModule;
    const QString longName = "Zuno compass " + QString(200, QLatin1Char('x'));
    identify(w, "CB-2", longName, "5");
    collect(w, 3);
    identify(w, "CB-2", "Zuno 3.2", "7");
    const QString whole = "These points are from the previous module: " + longName + " (id 5).";
    QVERIFY(note->text().startsWith("These points are from the previous module: Zuno compass"));
    QVERIFY(note->text().endsWith(QChar(0x2026)));
    QVERIFY(note->fontMetrics().horizontalAdvance(note->text()) <= note->width());
    QCOMPARE(note->toolTip(), whole);
    identify(w, "CB-2", longName, "5");
    QCOMPARE(note->text(), QString());
    QCOMPARE(note->toolTip(), QString());
}

QTEST_MAIN(TestPreviousModule)
#include "test_previousmodule.moc"
