// The heading figures' table as the "Test" tab shows it, in degrees and in mils.
#include <QTest>

#include "readings/headingfigurestext.h"

// Checks the text table built from heading figures, in degrees and in mils, by running each data
// row through headingfigures::rows. The last-seconds figures vary per row, while the since-start
// figures are always empty, so that column must read "–" throughout.
Q_DECLARE_METATYPE(HeadingFigures)

namespace {
HeadingFigures still(qsizetype count)
{
    HeadingFigures f;
    f.count = count;
    // Under two readings there is no rate, so the "one reading" row expects "–" in the rate cell.
    f.readingsPerSecond = count >= 2 ? 12.5 : 0;
    f.hasMean = true;
    f.mean = 359.96;
    f.standardDeviation = 0.234;
    f.minimum = 359.5;
    f.maximum = 0.5;
    f.peakToPeak = 1.0;
    f.turnRate = -0.0004;
    return f;
}
}  // namespace

class TestHeadingFiguresText : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
};

void TestHeadingFiguresText::rows_data()
{
    QTest::addColumn<HeadingFigures>("figures");
    QTest::addColumn<double>("turn");
    QTest::addColumn<QStringList>("column");  // heading, rate, mean, range, turn

    QTest::newRow("nothing yet") << HeadingFigures{} << 360.0
                                 << QStringList{"Degrees", "–", "–", "–", "–"};
    // A mean just short of north rounds to north, not to a full turn.
    QTest::newRow("one reading: no rate") << still(1) << 360.0
                                          << QStringList{"Degrees", "–", "0.0 ± 0.23", "359.5 – 0.5 (1.0)", "–"};
    // A turn rate of -0.0004 shows as "0.00", without a minus sign.
    QTest::newRow("still, degrees") << still(40) << 360.0
                                    << QStringList{"Degrees", "12.5", "0.0 ± 0.23", "359.5 – 0.5 (1.0)", "0.00"};
    HeadingFigures turning = still(40);
    turning.turnRate = 6.004;
    // Without a mean, only the mean cell falls to "–"; the range still shows.
    turning.hasMean = false;
    QTest::newRow("turning, no mean") << turning << 360.0
                                      << QStringList{"Degrees", "12.5", "–", "359.5 – 0.5 (1.0)", "+6.00"};
    // In mils the mean shows without decimals and the turn rate with one: 6399.2 gives "6399" and
    // -106.66 gives "-106.7".
    HeadingFigures mils = still(40);
    mils.mean = 6399.2;
    mils.standardDeviation = 4.16;
    mils.minimum = 6391;
    mils.maximum = 9;
    mils.peakToPeak = 18;
    mils.turnRate = -106.66;
    QTest::newRow("mils") << mils << 6400.0
                          << QStringList{"Mils", "12.5", "6399 ± 4.2", "6391 – 9 (18)", "-106.7"};
}

void TestHeadingFiguresText::rows()
{
    QFETCH(HeadingFigures, figures);
    QFETCH(double, turn);
    QFETCH(QStringList, column);
    // The empty since-start figures fill column 2 with dashes, and the 10 becomes the "Last 10 s"
    // header.
    const QList<QStringList> rows = headingfigures::rows(figures, HeadingFigures{}, turn, 10);
    QCOMPARE(rows.size(), 5);
    // Gathers the unit label from row 0, then each figure's last-seconds cell from rows 1 to 4.
    QStringList seen{rows[0][0]};
    for (qsizetype r = 1; r < rows.size(); ++r) seen << rows[r][1];
    for (const QStringList& row : rows) QCOMPARE(row.size(), 3);
    QCOMPARE(seen, column);
    QCOMPARE(rows[0][1], QStringLiteral("Last 10 s"));
    QCOMPARE(rows[0][2], QStringLiteral("Since start"));
    QCOMPARE(rows[4][0], turn == 6400 ? QStringLiteral("Turn mils/s") : QStringLiteral("Turn °/s"));
    for (qsizetype r = 1; r < rows.size(); ++r) QCOMPARE(rows[r][2], QStringLiteral("–"));
}

QTEST_APPLESS_MAIN(TestHeadingFiguresText)
#include "test_headingfigurestext.moc"
