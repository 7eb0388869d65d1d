// zuno-field, the built program, run as a user would: published WMM2025 test points
// typed in the forms people write, a pole, a date outside the model's years, today's
// date when the year is left out, and bad input (exit status 2 and a message).
#include <QDateTime>
#include <QProcess>
#include <QTest>

#include <cmath>

namespace {

struct Run {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ZUNO_FIELD_PATH), arguments);
    Run r;
    r.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    r.exitCode = process.exitCode();
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

// The text after the figure's name on its line ("D  12.80  (E)" gives "12.80  (E)").
QString figure(const QString& out, const QString& name)
{
    for (const QString& line : out.split(u'\n')) {
        if (line.startsWith(name + QStringLiteral("  "))) return line.mid(name.size() + 2);
    }
    return {};
}

// The number a figure starts with; NaN when there is none.
double number(const QString& out, const QString& name)
{
    bool ok = false;
    const double value = figure(out, name).section(u' ', 0, 0).toDouble(&ok);
    return ok ? value : std::nan("");
}

}  // namespace

class TestZunoField : public QObject {
    Q_OBJECT
private slots:
    void publishedPoints_data();
    void publishedPoints();
    void pole();
    void outsideTheYears();
    void todayWhenTheYearIsLeftOut();
    void help();
    void badInput_data();
    void badInput();
};

void TestZunoField::publishedPoints_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<double>("d");
    QTest::addColumn<QString>("side");
    QTest::addColumn<double>("i");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("dDot");
    // Points of WMM2025_TestValues.txt (yearly change as NCEI's final test values print
    // it) and of the report's table, the coordinates written in several ways.
    QTest::newRow("decimal degrees, 2025.0, 65 km")
        << QStringList{"43", "93", "65", "2025.0"} << 0.50 << "(E)" << 64.10 << 24300.764692 << 24299.852822
        << 210.517066 << 50037.923998 << 55626.621348 << -0.02;
    QTest::newRow("hemisphere letters, west declination")
        << QStringList{"33 S", "109 E", "51", "2025"} << -5.49 << "(W)" << -67.50 << 21838.046477 << 21737.778822
        << -2090.274098 << -52710.003920 << 57054.752538 << 0.07;
    QTest::newRow("degree and minute marks, 2027.0")
        << QStringList{"43°0'S", "50°00.0'E", "57", "2027"} << -48.27 << "(W)" << -63.13 << 16833.417225
        << 11203.748204 << -12563.437494 << -33221.366617 << 37242.759503 << -0.17;
    QTest::newRow("last point, 2029.5")
        << QStringList{"-18", "138", "77", "2029.5"} << 4.45 << "(E)" << -47.55 << 31847.600506 << 31751.497580
        << 2472.257962 << -34817.395113 << 47186.021876 << -0.04;
    QTest::newRow("report table, longitude 240")
        << QStringList{"-80", "240", "100", "2027.5"} << 67.93 << "(E)" << -72.10 << 15927.0 << 5984.0 << 14760.1
        << -49317.7 << 51825.7 << -0.11;
}

void TestZunoField::publishedPoints()
{
    QFETCH(QStringList, arguments);
    QFETCH(double, d);
    QFETCH(QString, side);
    QFETCH(double, i);
    QFETCH(double, h);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(double, f);
    QFETCH(double, dDot);
    const Run r = run(arguments);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

    // Angles are printed, like the published ones, to 0.01 degree; components to 0.1 nT.
    QVERIFY2(std::fabs(number(r.out, "D") - d) <= 0.011, qPrintable(r.out));
    QVERIFY2(figure(r.out, "D").endsWith(QStringLiteral("  ") + side), qPrintable(r.out));
    QVERIFY2(std::fabs(number(r.out, "I") - i) <= 0.011, qPrintable(r.out));
    const QList<QPair<QString, double>> components = {{"H", h}, {"X", x}, {"Y", y}, {"Z", z}, {"F", f}};
    for (const auto& [name, expected] : components) {
        QVERIFY2(std::fabs(number(r.out, name) - expected) <= 0.1, qPrintable(name + ": " + r.out));
        QVERIFY2(figure(r.out, name).endsWith(QStringLiteral(" nT")), qPrintable(r.out));
    }
    QVERIFY2(std::fabs(number(r.out, "dD/dt") - dDot) <= 0.011, qPrintable(r.out));
    QVERIFY2(figure(r.out, "dD/dt").endsWith(QStringLiteral(" °/year")), qPrintable(r.out));
}

void TestZunoField::pole()
{
    for (const QString latitude : {QStringLiteral("90"), QStringLiteral("90 0 0 S")}) {
        const Run r = run({latitude, "0", "0", "2026"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(figure(r.out, "D"), QStringLiteral("undefined at a geographic pole"));
        QCOMPARE(figure(r.out, "dD/dt"), QStringLiteral("undefined at a geographic pole"));
        for (const char* name : {"I", "H", "X", "Y", "Z", "F"}) QVERIFY2(std::isfinite(number(r.out, name)), name);
    }
}

void TestZunoField::outsideTheYears()
{
    const QString warning = QStringLiteral("the model is valid 2025–2029; expect larger errors");
    const Run late = run({"52.52", "13.41", "0", "2031.5"});
    QVERIFY(late.finished);
    QCOMPARE(late.exitCode, 0);
    QVERIFY2(late.err.contains(warning), qPrintable(late.err));
    QVERIFY(std::isfinite(number(late.out, "D")));

    const Run early = run({"52.52", "13.41", "0", "2024.5"});
    QCOMPARE(early.exitCode, 0);
    QVERIFY2(early.err.contains(warning), qPrintable(early.err));

    const Run inside = run({"52.52", "13.41", "0", "2029.9"});
    QCOMPARE(inside.exitCode, 0);
    QVERIFY2(inside.err.isEmpty(), qPrintable(inside.err));
}

void TestZunoField::todayWhenTheYearIsLeftOut()
{
    // Today's UTC date as a decimal year, worked out here from Qt's calendar.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const double year = today.year() + (today.dayOfYear() - 1) / double(today.daysInYear());
    const Run given = run({"-33.87", "151.21", "0", QString::number(year, 'f', 9)});
    const Run left = run({"-33.87", "151.21", "0"});
    QCOMPARE(left.exitCode, 0);
    QCOMPARE(left.out, given.out);
    QCOMPARE(left.err, given.err);
}

void TestZunoField::help()
{
    const Run r = run({"--help"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("usage: zuno-field LAT LON [HEIGHT_KM] [DECIMAL_YEAR]")),
             qPrintable(r.out));
}

void TestZunoField::badInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("latitude past 90") << QStringList{"91", "0"} << "a latitude lies between -90 and 90 degrees";
    QTest::newRow("latitude past 90 S") << QStringList{"90 30 S", "0"}
                                        << "a latitude lies between -90 and 90 degrees";
    QTest::newRow("longitude past 360") << QStringList{"0", "400"} << "a longitude lies between -360 and 360 degrees";
    QTest::newRow("latitude no number") << QStringList{"abc", "0"} << "\"abc\" is no latitude";
    QTest::newRow("longitude no number") << QStringList{"0", "east"} << "\"east\" is no longitude";
    QTest::newRow("swapped") << QStringList{"13 E", "52 N"} << "E and W belong to a longitude";
    QTest::newRow("height no number") << QStringList{"0", "0", "high"} << "\"high\" is no height";
    QTest::newRow("year no number") << QStringList{"0", "0", "0", "soon"} << "\"soon\" is no decimal year";
    QTest::newRow("no arguments") << QStringList{} << "usage: zuno-field";
    QTest::newRow("one argument") << QStringList{"52.52"} << "usage: zuno-field";
    QTest::newRow("five arguments") << QStringList{"0", "0", "0", "2026", "1"} << "usage: zuno-field";
}

void TestZunoField::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run r = run(arguments);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(TestZunoField)
#include "test_zunofield.moc"
