// What the serial-port list becomes when the system's ports change.
#include <QtTest>

#include "link/portlistupdate.h"

class TestPortListUpdate : public QObject {
    Q_OBJECT
private slots:
    void update_data();
    void update();
    void sameNameKeepsItsRow_data();
    void sameNameKeepsItsRow();
};

// Each row names the ports before and now, the rows shown, the selected and kept names, and what
// the update should give.
void TestPortListUpdate::update_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("now");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("appeared");
    QTest::addColumn<QStringList>("disappeared");
    QTest::addColumn<int>("selectedRow");
    const QString sim = QStringLiteral("Simulated module");
    const QStringList none;

    QTest::newRow("nothing changed")
        << QStringList{"ttyS0", sim} << QStringList{"ttyS0", sim} << QStringList{"ttyS0", sim} << "ttyS0" << ""
        << QStringList{"ttyS0", sim} << none << none << 0;
    // The selection follows its name: ttyUSB1 was row 0 and becomes row 1 once ttyUSB0 sorts in
    // above it.
    QTest::newRow("a port sorts in before the selected one: it moves down")
        << QStringList{"ttyUSB1", sim} << QStringList{"ttyUSB0", "ttyUSB1", sim} << QStringList{"ttyUSB1", sim}
        << "ttyUSB1" << "ttyUSB1" << QStringList{"ttyUSB0", "ttyUSB1", sim} << QStringList{"ttyUSB0"} << none << 1;
    QTest::newRow("a port before the selected one goes: it moves up")
        << QStringList{"ttyUSB0", "ttyUSB1", sim} << QStringList{"ttyUSB1", sim}
        << QStringList{"ttyUSB0", "ttyUSB1", sim} << "ttyUSB1" << "" << QStringList{"ttyUSB1", sim} << none
        << QStringList{"ttyUSB0"} << 0;
    // With keep empty, a selected port that goes loses its row, and selectedRow is -1.
    QTest::newRow("the selected port goes and is not kept: no row selected")
        << QStringList{"ttyUSB0", sim} << QStringList{sim} << QStringList{"ttyUSB0", sim} << "ttyUSB0" << ""
        << QStringList{sim} << none << QStringList{"ttyUSB0"} << -1;
    // A kept port missing from now stays in its old place and is still reported as disappeared.
    QTest::newRow("the open port goes: kept in its place, before the simulated module")
        << QStringList{"ttyUSB0", "ttyUSB1", sim} << QStringList{"ttyUSB0", sim}
        << QStringList{"ttyUSB0", "ttyUSB1", sim} << "ttyUSB1" << "ttyUSB1"
        << QStringList{"ttyUSB0", "ttyUSB1", sim} << none << QStringList{"ttyUSB1"} << 1;
    // The kept port stays in the rows even with nothing selected, so selectedRow stays -1.
    QTest::newRow("kept port: the ports before it went too")
        << QStringList{"ttyUSB0", "ttyUSB1", sim} << QStringList{sim} << QStringList{"ttyUSB0", "ttyUSB1", sim} << ""
        << "ttyUSB1" << QStringList{"ttyUSB1", sim} << none << QStringList{"ttyUSB0", "ttyUSB1"} << -1;
    // A kept port that returns is listed once and counted as appeared, because before lacked it.
    QTest::newRow("kept port comes back: listed once, an appearance")
        << QStringList{sim} << QStringList{"ttyUSB1", sim} << QStringList{"ttyUSB1", sim} << "" << "ttyUSB1"
        << QStringList{"ttyUSB1", sim} << QStringList{"ttyUSB1"} << none << -1;
    QTest::newRow("no selection stays none")
        << QStringList{sim} << QStringList{"ttyACM0", sim} << QStringList{sim} << "" << ""
        << QStringList{"ttyACM0", sim} << QStringList{"ttyACM0"} << none << -1;
    // The rows take now's order, b, d, c, not a sorted one, so the selected c ends at row 2.
    QTest::newRow("several come and go at once")
        << QStringList{"a", "b", "c"} << QStringList{"b", "d", "c"} << QStringList{"a", "b", "c"} << "c" << ""
        << QStringList{"b", "d", "c"} << QStringList{"d"} << QStringList{"a"} << 2;
}

void TestPortListUpdate::update()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, now);
    QFETCH(QStringList, shown);
    QFETCH(QString, selected);
    QFETCH(QString, keep);
    // The result's four fields are checked against the row's expected columns by name.
    const serial::PortListUpdate u = serial::updatePortList(before, now, shown, selected, keep);
    QTEST(u.rows, "rows");
    QTEST(u.appeared, "appeared");
    QTEST(u.disappeared, "disappeared");
    QTEST(u.selectedRow, "selectedRow");
}

// Two ports may share a name (two simulated modules); the selected one is the nth of
// that name, and a refresh must not move the selection to the first.
void TestPortListUpdate::sameNameKeepsItsRow_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("nth");
    QTest::addColumn<int>("selectedRow");
    const QString sim = QStringLiteral("Simulated module");
    // nth counts from 0 among the rows that carry the selected name.
    QTest::newRow("first of two") << QStringList{sim, sim} << 0 << 0;
    QTest::newRow("second of two") << QStringList{sim, sim} << 1 << 1;
    QTest::newRow("second of two, behind another port") << QStringList{"ttyUSB0", sim, sim} << 1 << 2;
    // When nth runs past the rows of that name, the last of them is chosen.
    QTest::newRow("more than there are: the last") << QStringList{"ttyUSB0", sim} << 1 << 1;
}

void TestPortListUpdate::sameNameKeepsItsRow()
{
    QFETCH(QStringList, rows);
    QFETCH(int, nth);
    // before, now and shown are the same list, so nothing appears or goes, and only the selected
    // row is tested; nth is the sixth argument.
    const serial::PortListUpdate u =
        serial::updatePortList(rows, rows, rows, QStringLiteral("Simulated module"), QString(), nth);
    QTEST(u.selectedRow, "selectedRow");
}

QTEST_APPLESS_MAIN(TestPortListUpdate)
#include "test_portlistupdate.moc"
