// The Calibration tab's field check as text: the fitted ellipse's mean radius in the
// magnetometer's unit against the model's horizontal field, and a plain reading of it.
#include <QTest>

#include "settings/fieldcheck.h"

using fieldcheck::Unit;
Q_DECLARE_METATYPE(fieldcheck::Unit)

namespace {
calanalysis::Analysis fitted(double radius)
{
    calanalysis::Analysis a;
    a.fit.ok = true;
    a.points = 72;
    a.radius = radius;
    return a;
}
const QString kWeaker = QStringLiteral("steel or a magnet near the module? A calibration made here may not hold elsewhere.");
const QString kStronger =
    QStringLiteral("a magnet or magnetised steel near the module? A calibration made here may not hold elsewhere.");
}  // namespace

class TestFieldCheck : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void nothingClaimed();
    void units();
};

void TestFieldCheck::text_data()
{
    QTest::addColumn<double>("radius");  // in the unit
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<double>("expected");  // nT
    QTest::addColumn<QString>("text");
    QTest::newRow("gauss, +4 %") << 0.203 << Unit::Gauss << 19600.0
                                 << "Horizontal field 0.203 G, expected 0.196 G here (+4 %)\n"
                                    "Within 10 %: no sign of a local disturbance.";
    QTest::newRow("microtesla") << 20.3 << Unit::Microtesla << 19600.0
                                << "Horizontal field 20.3 µT, expected 19.6 µT here (+4 %)\n"
                                   "Within 10 %: no sign of a local disturbance.";
    QTest::newRow("nanotesla") << 20300.0 << Unit::Nanotesla << 19600.0
                               << "Horizontal field 20300 nT, expected 19600 nT here (+4 %)\n"
                                  "Within 10 %: no sign of a local disturbance.";
    QTest::newRow("as expected") << 0.196 << Unit::Gauss << 19600.0
                                 << "Horizontal field 0.196 G, expected 0.196 G here (0 %)\n"
                                    "Within 10 %: no sign of a local disturbance.";
    QTest::newRow("35 % weaker") << 0.1274 << Unit::Gauss << 19600.0
                                 << "Horizontal field 0.127 G, expected 0.196 G here (-35 %)\n"
                                    "35 % weaker than expected: " + kWeaker;
    QTest::newRow("10 % weaker is within") << 17640.0 << Unit::Nanotesla << 19600.0
                                           << "Horizontal field 17640 nT, expected 19600 nT here (-10 %)\n"
                                              "Within 10 %: no sign of a local disturbance.";
    QTest::newRow("11 % weaker") << 17444.0 << Unit::Nanotesla << 19600.0
                                 << "Horizontal field 17444 nT, expected 19600 nT here (-11 %)\n"
                                    "11 % weaker than expected: " + kWeaker;
    QTest::newRow("10 % stronger is within") << 21560.0 << Unit::Nanotesla << 19600.0
                                             << "Horizontal field 21560 nT, expected 19600 nT here (+10 %)\n"
                                                "Within 10 %: no sign of a local disturbance.";
    QTest::newRow("33 % stronger") << 26.1 << Unit::Microtesla << 19600.0
                                   << "Horizontal field 26.1 µT, expected 19.6 µT here (+33 %)\n"
                                      "33 % stronger than expected: " + kStronger;
    // So far off that the unit is more likely wrong than the place.
    QTest::newRow("twice") << 39.2 << Unit::Microtesla << 19600.0
                           << "Horizontal field 39.2 µT, expected 19.6 µT here (+100 %)\n"
                              "2.0 times the field expected: is the unit right? If so, a magnet or magnetised steel "
                              "is near the module.";
    QTest::newRow("counts called gauss") << 512.0 << Unit::Gauss << 19600.0
                                         << "Horizontal field 512.000 G, expected 0.196 G here (+261124 %)\n"
                                            "2612.2 times the field expected: is the unit right? If so, a magnet or "
                                            "magnetised steel is near the module.";
    QTest::newRow("half") << 9800.0 << Unit::Nanotesla << 19600.0
                          << "Horizontal field 9800 nT, expected 19600 nT here (-50 %)\n"
                             "50 % weaker than expected: is the unit right? If so, steel or a magnet is near the module.";
}

void TestFieldCheck::text()
{
    QFETCH(double, radius);
    QFETCH(Unit, unit);
    QFETCH(double, expected);
    QTEST(fieldcheck::text(fitted(radius), unit, expected), "text");
}

void TestFieldCheck::nothingClaimed()
{
    // The unit unknown or counts: not a word.
    QCOMPARE(fieldcheck::text(fitted(0.203), Unit::Unknown, 19600.0), QString());
    QCOMPARE(fieldcheck::text(fitted(512), Unit::Counts, 19600.0), QString());
    // No ellipse, no field.
    calanalysis::Analysis none;
    none.points = 4;
    QCOMPARE(fieldcheck::text(none, Unit::Gauss, 19600.0), QString());
    QCOMPARE(fieldcheck::text(fitted(std::nan("")), Unit::Gauss, 19600.0), QString());
    // A unit but no place: the field seen, and how to have the one expected.
    QCOMPARE(fieldcheck::text(fitted(0.203), Unit::Gauss, std::nullopt),
             QStringLiteral("Horizontal field 0.203 G; for the field expected here, look up the place on the "
                            "Configuration tab."));
    QCOMPARE(fieldcheck::text(fitted(0.203), Unit::Gauss, 0.0),
             QStringLiteral("Horizontal field 0.203 G; for the field expected here, look up the place on the "
                            "Configuration tab."));
}

void TestFieldCheck::units()
{
    QCOMPARE(fieldcheck::unitNames(), (QStringList{"unknown", "gauss", "microtesla", "nanotesla", "counts"}));
    const Unit rows[] = {Unit::Unknown, Unit::Gauss, Unit::Microtesla, Unit::Nanotesla, Unit::Counts};
    for (int row = 0; row < 5; ++row) QCOMPARE(fieldcheck::unitOfRow(row), rows[row]);
    QCOMPARE(fieldcheck::unitOfRow(-1), Unit::Unknown);
    QCOMPARE(fieldcheck::unitOfRow(5), Unit::Unknown);
    // 1 G = 100 µT = 100000 nT.
    QCOMPARE(*fieldcheck::nanoteslaPerUnit(Unit::Gauss), 1e5);
    QCOMPARE(*fieldcheck::nanoteslaPerUnit(Unit::Microtesla), 1e3);
    QCOMPARE(*fieldcheck::nanoteslaPerUnit(Unit::Nanotesla), 1.0);
    QVERIFY(!fieldcheck::nanoteslaPerUnit(Unit::Unknown));
    QVERIFY(!fieldcheck::nanoteslaPerUnit(Unit::Counts));
}

QTEST_GUILESS_MAIN(TestFieldCheck)
#include "test_fieldcheck.moc"
