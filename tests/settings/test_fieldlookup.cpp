// The declination look-up's pure part: the texts a user types turned into the magnetic
// model's field or into the reason they cannot be, the declination as the module takes
// it, and what the dialog shows. The figures expected come from the WMM2025 release's
// own test values (NOAA NCEI and BGS, public domain), not from this code.
#include <QTest>

#include <cmath>

#include "settings/fieldlookup.h"

using fieldlookup::Entry;
Q_DECLARE_METATYPE(fieldlookup::Entry)

class TestFieldLookup : public QObject {
    Q_OBJECT
private slots:
    void errors_data();
    void errors();
    void publishedValues_data();
    void publishedValues();
    void formsPeopleType_data();
    void formsPeopleType();
    void moduleDeclination_data();
    void moduleDeclination();
    void dates_data();
    void dates();
    void resultText();
    void pole();
    void outsideTheModelsYears();
    void placeText_data();
    void placeText();
};

void TestFieldLookup::errors_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("error");
    const QString day = QStringLiteral("2026-07-02");
    QTest::newRow("nothing typed") << Entry{"", "", "0", day} << "No latitude given.";
    QTest::newRow("no longitude") << Entry{"52 31.2 N", " ", "0", day} << "No longitude given.";
    QTest::newRow("beyond the pole") << Entry{"95", "13", "0", day}
                                     << "A latitude lies between -90 and 90 degrees (90 S and 90 N).";
    QTest::newRow("longitude beyond a turn") << Entry{"52", "361", "0", day}
                                             << "A longitude lies between -360 and 360 degrees.";
    QTest::newRow("E on a latitude") << Entry{"52 E", "13", "0", day}
                                     << "E and W belong to a longitude; a latitude is N or S.";
    QTest::newRow("N on a longitude") << Entry{"52", "13 N", "0", day}
                                      << "N and S belong to a latitude; a longitude is E or W.";
    QTest::newRow("words") << Entry{"Berlin", "13", "0", day}
                           << "\"Berlin\" is no latitude; write e.g. 52.52 or 52 31.2 N.";
    QTest::newRow("60 minutes") << Entry{"52 60 N", "13", "0", day} << "Minutes must be less than 60.";
    QTest::newRow("height in words") << Entry{"52", "13", "high", day}
                                     << "\"high\" is no height; give metres above sea level, e.g. 35.";
    QTest::newRow("height with an exponent") << Entry{"52", "13", "1e3", day}
                                             << "\"1e3\" is no height; give metres above sea level, e.g. 35.";
    QTest::newRow("height with a unit") << Entry{"52", "13", "35 m", day}
                                        << "\"35 m\" is no height; give metres above sea level, e.g. 35.";
    QTest::newRow("too deep") << Entry{"52", "13", "-1001", day}
                              << "The model holds from 1000 m below sea level to 850 km above it.";
    QTest::newRow("too high") << Entry{"52", "13", "850001", day}
                              << "The model holds from 1000 m below sea level to 850 km above it.";
    QTest::newRow("no date") << Entry{"52", "13", "0", ""} << "No date given.";
    QTest::newRow("30 February") << Entry{"52", "13", "0", "2026-02-30"}
                                 << "\"2026-02-30\" is no date; write year-month-day, e.g. 2026-03-01.";
    QTest::newRow("day first") << Entry{"52", "13", "0", "2.7.2026"}
                               << "\"2.7.2026\" is no date; write year-month-day, e.g. 2026-03-01.";
    QTest::newRow("29 February of a common year") << Entry{"52", "13", "0", "2027-02-29"}
                                                  << "\"2027-02-29\" is no date; write year-month-day, e.g. 2026-03-01.";
    // The first field that cannot be read is the one named.
    QTest::newRow("latitude before date") << Entry{"x", "13", "0", "never"}
                                          << "\"x\" is no latitude; write e.g. 52.52 or 52 31.2 N.";
    QTest::newRow("height before date") << Entry{"52", "13", "x", "never"}
                                        << "\"x\" is no height; give metres above sea level, e.g. 35.";
}

void TestFieldLookup::errors()
{
    QFETCH(Entry, entry);
    QFETCH(QString, error);
    const fieldlookup::Lookup lookup = fieldlookup::lookUp(entry);
    QVERIFY(!lookup.ok());
    QCOMPARE(lookup.error, error);
    QCOMPARE(fieldlookup::resultText(lookup), error);
    QVERIFY(!fieldlookup::moduleDeclination(lookup));
}

// Rows of WMM2025_TestValues.txt whose dates are whole days (1 January), the height
// in km written as metres: D and I to 0.01 degree, H and F to 0.1 nT, dD/dt to 0.01
// degree a year, as published.
void TestFieldLookup::publishedValues_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("i");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("dDot");
    QTest::newRow("2025.0, 28 km, 89, -121") << Entry{"89", "-121", "28000", "2025-01-01"} << -99.77 << 88.47
                                             << 1504.298146 << 56214.419888 << 2.49;
    QTest::newRow("2025.0, 65 km, 43, 93") << Entry{"43", "93", "65000", "2025-01-01"} << 0.50 << 64.10
                                           << 24300.764692 << 55626.621348 << -0.02;
    QTest::newRow("2025.0, 51 km, -33, 109") << Entry{"-33", "109", "51000", "2025-01-01"} << -5.49 << -67.50
                                             << 21838.046477 << 57054.752538 << 0.07;
    QTest::newRow("2026.0, 74 km, -57, 3") << Entry{"-57", "3", "74000", "2026-01-01"} << -22.51 << -58.65
                                           << 14362.206593 << 27606.226129 << -0.04;
    QTest::newRow("2027.0, 44 km, 22, 174") << Entry{"22", "174", "44000", "2027-01-01"} << 6.46 << 31.89
                                            << 28867.487799 << 33999.066253 << -0.02;
    // The same points in the hemisphere letters people write.
    QTest::newRow("43 N 93 E") << Entry{"43 N", "93 E", "65000", "2025-01-01"} << 0.50 << 64.10 << 24300.764692
                               << 55626.621348 << -0.02;
    QTest::newRow("33 S 109 E") << Entry{"S 33", "109 E", "51000", "2025-01-01"} << -5.49 << -67.50
                                << 21838.046477 << 57054.752538 << 0.07;
    QTest::newRow("89 N 121 W") << Entry{"89°N", "121° W", "28000", "2025-01-01"} << -99.77 << 88.47 << 1504.298146
                                << 56214.419888 << 2.49;
}

void TestFieldLookup::publishedValues()
{
    QFETCH(Entry, entry);
    QFETCH(double, d);
    QFETCH(double, i);
    QFETCH(double, h);
    QFETCH(double, f);
    QFETCH(double, dDot);
    const fieldlookup::Lookup lookup = fieldlookup::lookUp(entry);
    QVERIFY2(lookup.ok(), qPrintable(lookup.error));
    QVERIFY(lookup.field.declination);
    QVERIFY2(std::fabs(*lookup.field.declination - d) <= 0.005 + 1e-9, qPrintable(QString::number(*lookup.field.declination)));
    QVERIFY(std::fabs(lookup.field.inclination - i) <= 0.005 + 1e-9);
    QVERIFY(std::fabs(lookup.field.horizontal - h) <= 0.1);
    QVERIFY(std::fabs(lookup.field.total - f) <= 0.1);
    QVERIFY(std::fabs(*lookup.field.declinationPerYear - dDot) <= 0.005 + 1e-9);
    QVERIFY(!lookup.field.outsideValidity);
    // The module's value is the published one to a tenth of a degree.
    QCOMPARE(*fieldlookup::moduleDeclination(lookup), QString::number(d, 'f', 1));
    // The dialog's text says the figures as published.
    const QString text = fieldlookup::resultText(lookup);
    const QString side = d > 0 ? QStringLiteral(" E") : QStringLiteral(" W");
    QVERIFY2(text.contains(QStringLiteral("Declination D: %1°%2, changing ").arg(QString::number(std::fabs(d), 'f', 2), side)),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Inclination I: %1°").arg(QString::number(i, 'f', 2))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Horizontal field H: %1 nT").arg(QString::number(h, 'f', 0))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Total field F: %1 nT").arg(QString::number(f, 'f', 0))), qPrintable(text));
}

// The forms of one place (Berlin) that people type all give the same place.
void TestFieldLookup::formsPeopleType_data()
{
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::newRow("decimal") << "52.52" << "13.41";
    QTest::newRow("degrees and minutes") << "52 31.2 N" << "13 24.6 E";
    QTest::newRow("letter first") << "N 52 31.2" << "E 13 24.6";
    QTest::newRow("marks") << "52°31.2'N" << "13°24.6'E";
    QTest::newRow("seconds") << "52°31'12\"N" << "13 24 36 E";
    QTest::newRow("lower case, blanks") << "  52 31.2 n " << " 13 24.6 e";
}

void TestFieldLookup::formsPeopleType()
{
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    const fieldlookup::Lookup lookup = fieldlookup::lookUp({latitude, longitude, "0", "2026-07-02"});
    QVERIFY2(lookup.ok(), qPrintable(lookup.error));
    QVERIFY(std::fabs(lookup.latitude - 52.52) < 1e-9);
    QVERIFY(std::fabs(lookup.longitude - 13.41) < 1e-9);
}

void TestFieldLookup::moduleDeclination_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("text");
    QTest::newRow("east") << 5.14 << "5.1";
    QTest::newRow("east, up") << 5.16 << "5.2";
    QTest::newRow("west") << -3.27 << "-3.3";
    QTest::newRow("west, a little") << -0.04 << "0.0";
    QTest::newRow("nought") << 0.0 << "0.0";
    QTest::newRow("minus nought") << -0.0 << "0.0";
    QTest::newRow("large west") << -137.58 << "-137.6";
    QTest::newRow("nearly a half turn") << 179.96 << "180.0";
}

void TestFieldLookup::moduleDeclination()
{
    QFETCH(double, degrees);
    QTEST(fieldlookup::moduleDeclination(degrees), "text");
}

void TestFieldLookup::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");  // invalid: no date
    QTest::newRow("ISO") << "2026-07-02" << QDate(2026, 7, 2);
    QTest::newRow("one digit") << "2026-7-2" << QDate(2026, 7, 2);
    QTest::newRow("blanks") << " 2026-07-02 " << QDate(2026, 7, 2);
    QTest::newRow("leap day") << "2028-02-29" << QDate(2028, 2, 29);
    QTest::newRow("common year") << "2026-02-29" << QDate();
    QTest::newRow("month 13") << "2026-13-01" << QDate();
    QTest::newRow("day 0") << "2026-01-00" << QDate();
    QTest::newRow("two-digit year") << "26-07-02" << QDate();
    QTest::newRow("slashes") << "2026/07/02" << QDate();
    QTest::newRow("time too") << "2026-07-02 10:00" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestFieldLookup::dates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const std::optional<QDate> read = fieldlookup::parseDate(text);
    QCOMPARE(read.has_value(), date.isValid());
    if (read) QCOMPARE(*read, date);
    if (date.isValid()) QCOMPARE(fieldlookup::dateText(date), date.toString(Qt::ISODate));
}

// The whole text for one published point, 2025.0 at 65 km, 43 N 93 E.
void TestFieldLookup::resultText()
{
    const fieldlookup::Lookup lookup = fieldlookup::lookUp({"43 N", "93 E", "65000", "2025-01-01"});
    QCOMPARE(fieldlookup::resultText(lookup),
             QStringLiteral("At 43.0000° N, 93.0000° E, height 65000 m, on 2025-01-01 (WMM-2025):\n"
                            "Declination D: 0.50° E, changing -0.02° a year\n"
                            "Inclination I: 64.10°\n"
                            "Horizontal field H: 24301 nT\n"
                            "Total field F: 55627 nT\n"
                            "East positive, as the module takes it: Use sets the declination to 0.5."));
    // West and south, and a longitude given the other way round.
    const fieldlookup::Lookup west = fieldlookup::lookUp({"-33", "-251", "51000", "2025-01-01"});
    QVERIFY2(fieldlookup::resultText(west).startsWith(
                 QStringLiteral("At 33.0000° S, 109.0000° E, height 51000 m, on 2025-01-01 (WMM-2025):\n"
                                "Declination D: 5.49° W, changing +0.07° a year\n")),
             qPrintable(fieldlookup::resultText(west)));
    QVERIFY(fieldlookup::resultText(west).endsWith(QStringLiteral("Use sets the declination to -5.5.")));
}

// At a geographic pole every direction is south: there is no declination to use.
void TestFieldLookup::pole()
{
    const fieldlookup::Lookup lookup = fieldlookup::lookUp({"90 N", "0", "0", "2026-07-02"});
    QVERIFY(lookup.ok());
    QVERIFY(!lookup.field.declination);
    QVERIFY(!fieldlookup::moduleDeclination(lookup));
    const QString text = fieldlookup::resultText(lookup);
    QVERIFY2(text.contains(QStringLiteral("\nDeclination D: undefined at a geographic pole\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Inclination I: ")));
    QVERIFY(!text.contains(QStringLiteral("Use sets")));
}

void TestFieldLookup::outsideTheModelsYears()
{
    const fieldlookup::Lookup lookup = fieldlookup::lookUp({"52 31.2 N", "13 24.6 E", "35", "2031-03-01"});
    QVERIFY(lookup.ok());
    QVERIFY(lookup.field.outsideValidity);
    const QString text = fieldlookup::resultText(lookup);
    QVERIFY2(text.contains(QStringLiteral("\nThe model is valid 2025–2029; expect larger errors.\nEast positive")),
             qPrintable(text));
    // Still a figure to use.
    QVERIFY(fieldlookup::moduleDeclination(lookup));
    // Inside the years, no word of it.
    QVERIFY(!fieldlookup::resultText(fieldlookup::lookUp({"52", "13", "0", "2029-12-31"})).contains("valid"));
}

void TestFieldLookup::placeText_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("text");
    QTest::newRow("with height") << Entry{"52 31.2 N", "13 24.6 E", "35", ""} << "52 31.2 N, 13 24.6 E, 35 m";
    QTest::newRow("at 0") << Entry{"52.52", "13.41", "0", ""} << "52.52, 13.41";
    QTest::newRow("height left empty") << Entry{" 52.52 ", "13.41 ", "", ""} << "52.52, 13.41";
    QTest::newRow("below sea level") << Entry{"31.5 N", "35.5 E", "-420", ""} << "31.5 N, 35.5 E, -420 m";
}

void TestFieldLookup::placeText()
{
    QFETCH(Entry, entry);
    QTEST(fieldlookup::placeText(entry), "text");
}

QTEST_GUILESS_MAIN(TestFieldLookup)
#include "test_fieldlookup.moc"
