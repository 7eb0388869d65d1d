// The one rule for every file the program writes, at the level of SaveTarget: a
// folder, a FIFO, a socket (also behind a link) is refused by name and left as it
// was; a device is written into where allowed, refused where not; a file or nothing
// is written; nothing appears beside the chosen name.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include "prefs/savetarget.h"
#include "pathnodes.h"

Q_DECLARE_METATYPE(SaveTarget::Way)
Q_DECLARE_METATYPE(SaveTarget::Devices)

namespace {
enum class At { Nothing, File, NullDevice, FullDevice, Fifo, Socket, Folder, LinkToFifo };

// Makes what the row puts at path; an empty text when done.
QString place(At at, const QString& path)
{
    switch (at) {
    case At::Nothing: return {};
    case At::File: {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("earlier text\n") != 13) return QStringLiteral("no file");
        return {};
    }
    case At::NullDevice: return makeNode(Node::NullDevice, path);
    case At::FullDevice: return makeNode(Node::FullDevice, path);
    case At::Fifo: return makeNode(Node::Fifo, path);
    case At::Socket: return makeNode(Node::Socket, path);
    case At::Folder: return makeNode(Node::Folder, path);
    case At::LinkToFifo:
        if (QString why = makeNode(Node::Fifo, path + QStringLiteral(".fifo")); !why.isEmpty()) return why;
        return QFile::link(QFileInfo(path).fileName() + QStringLiteral(".fifo"), path) ? QString() : QStringLiteral("no link");
    }
    return QStringLiteral("?");
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestSaveTarget : public QObject {
    Q_OBJECT
private slots:
    void oneRule_data();
    void oneRule();
    void notRenamedOverWhatCameMeanwhile();
};

void TestSaveTarget::oneRule_data()
{
    QTest::addColumn<At>("at");
    QTest::addColumn<SaveTarget::Way>("way");
    QTest::addColumn<SaveTarget::Devices>("devices");
    QTest::addColumn<QString>("why");  // empty: written
    using W = SaveTarget::Way;
    using D = SaveTarget::Devices;
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
    for (W way : {W::Replace, W::Grow}) {
        const char* w = way == W::Replace ? "replace" : "grow";
        auto row = [&](const char* name, At at, D devices, const QString& why) {
            QTest::addRow("%s, %s", name, w) << at << way << devices << why;
        };
        row("nothing there", At::Nothing, D::WriteInto, "");
        row("a file", At::File, D::WriteInto, "");
        row("a file, devices refused", At::File, D::Refuse, "");
        row("a null device", At::NullDevice, D::WriteInto, "");
        row("a null device, devices refused", At::NullDevice, D::Refuse, "it is a device, not a file");
        row("a full device", At::FullDevice, D::WriteInto, full);
        row("a FIFO", At::Fifo, D::WriteInto, "it is a FIFO, not a file");
        row("a link to a FIFO", At::LinkToFifo, D::WriteInto, "it is a FIFO, not a file");
        row("a socket", At::Socket, D::WriteInto, "it is a socket, not a file");
        row("a folder", At::Folder, D::WriteInto, "it is a folder, not a file");
        row("a folder, devices refused", At::Folder, D::Refuse, "it is a folder, not a file");
    }
}

void TestSaveTarget::oneRule()
{
    QFETCH(At, at);
    QFETCH(SaveTarget::Way, way);
    QFETCH(SaveTarget::Devices, devices);
    QFETCH(QString, why);
    alarm(20);  // an open that waits for a FIFO's reader fails the test rather than hangs it
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chosen"));
    if (const QString cannot = place(at, path); !cannot.isEmpty()) {
        if (at == At::NullDevice || at == At::FullDevice) QSKIP(qPrintable(cannot));
        QFAIL(qPrintable(cannot));
    }
    const NodeState before = nodeState(path);
    const QStringList namesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    SaveTarget target(path, way, devices);
    const QByteArray text = "written text\n";
    bool done = target.open();
    if (done) {
        QVERIFY(target.device());
        done = target.device()->write(text) == text.size();
        QString error = done ? QString() : target.device()->errorString();
        done = target.commit() && done;
        if (!done) QCOMPARE(error.isEmpty() ? target.errorString() : error, why);
    } else {
        QCOMPARE(target.errorString(), why);
    }
    alarm(0);
    QCOMPARE(done, why.isEmpty());
    QVERIFY(!target.isOpen());

    const bool isNode = at != At::Nothing && at != At::File;
    if (isNode) {
        // Still the very node it was: not replaced, not renamed over, nothing put in it.
        QCOMPARE(nodeState(path), before);
        if (at == At::LinkToFifo) QCOMPARE(nodeState(path + ".fifo").type, mode_t(S_IFIFO));
    } else {
        QCOMPARE(nodeState(path).type, mode_t(S_IFREG));
        QCOMPARE(contents(path), text);
    }
    // Nothing beside the chosen name.
    QStringList namesAfter = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (at == At::Nothing) namesAfter.removeOne(QStringLiteral("chosen"));
    QCOMPARE(namesAfter, namesBefore);
}

// A FIFO put at the path while the new file was being written is not renamed over: the
// new file is dropped and the FIFO stays.
void TestSaveTarget::notRenamedOverWhatCameMeanwhile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chosen"));
    SaveTarget target(path, SaveTarget::Way::Replace, SaveTarget::Devices::WriteInto);
    QVERIFY(target.open());
    QCOMPARE(target.device()->write("text\n"), 5);
    QCOMPARE(makeNode(Node::Fifo, path), QString());
    const NodeState fifo = nodeState(path);
    QVERIFY(!target.commit());
    QCOMPARE(target.errorString(), QStringLiteral("it is a FIFO, not a file"));
    QCOMPARE(nodeState(path), fifo);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"chosen"});
}

QTEST_GUILESS_MAIN(TestSaveTarget)
#include "test_savetarget.moc"
