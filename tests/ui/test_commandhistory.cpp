// Up and Down through the commands typed, as a shell has them.
#include <QtTest>

#include "ui/commandhistory.h"

class TestCommandHistory : public QObject {
    Q_OBJECT
private slots:
    void browses_data();
    void browses();
    void keepsTheNewestHundred();
};

// keys: "U" Up, "D" Down, "+text" a command sent, "=text" the field's text set by typing;
// shown: the field's text after each key (one entry per U or D).
void TestCommandHistory::browses_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("nothing sent yet") << QStringList{"=ab", "U", "D"} << QStringList{"ab", "ab"};
    QTest::newRow("up twice, down back to what was typed")
        << QStringList{"+id?", "+sn?", "=hal", "U", "U", "D", "D"} << QStringList{"sn?", "id?", "sn?", "hal"};
    QTest::newRow("up stays at the oldest")
        << QStringList{"+a", "+b", "U", "U", "U"} << QStringList{"b", "a", "a"};
    QTest::newRow("down below the typed text changes nothing")
        << QStringList{"+a", "=x", "D", "D"} << QStringList{"x", "x"};
    QTest::newRow("the same command twice is one entry")
        << QStringList{"+go", "+go", "+h", "+go", "U", "U", "U", "U"} << QStringList{"go", "h", "go", "go"};
    QTest::newRow("sending starts browsing again from the newest")
        << QStringList{"+a", "+b", "U", "U", "+c", "U", "U"} << QStringList{"b", "a", "c", "b"};
    QTest::newRow("empty commands are not kept") << QStringList{"+a", "+", "U", "U"} << QStringList{"a", "a"};
}

void TestCommandHistory::browses()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, shown);
    CommandHistory history;
    QString field;
    QStringList seen;
    for (const QString& key : keys) {
        if (key.startsWith('+')) {
            history.add(key.mid(1));
            field.clear();
        } else if (key.startsWith('=')) {
            field = key.mid(1);
        } else {
            field = key == "U" ? history.older(field) : history.newer(field);
            seen << field;
        }
    }
    QCOMPARE(seen, shown);
}

void TestCommandHistory::keepsTheNewestHundred()
{
    CommandHistory history;
    for (int i = 0; i < 150; ++i) history.add(QString::number(i));
    QCOMPARE(history.entries().size(), CommandHistory::kMaxEntries);
    QCOMPARE(history.entries().first(), "50");
    QString field;
    for (int i = 0; i < 200; ++i) field = history.older(field);
    QCOMPARE(field, "50");
}

QTEST_APPLESS_MAIN(TestCommandHistory)
#include "test_commandhistory.moc"
