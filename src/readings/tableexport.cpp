#include "tableexport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <memory>

#include "../prefs/savetarget.h"
#include "../ui/prompter.h"
#include "tabfield.h"

namespace {
// Written in large pieces: a million rows are a few dozen megabytes.
constexpr qsizetype kChunk = 1 << 20;
// A long export shows its progress and lets the window paint.
constexpr qint64 kShowProgressAfterMs = 500;
constexpr qint64 kRepaintEveryMs = 50;

// Unbuffered writes report a failure where it happens; a short write is retried so
// that the second attempt tells why (a full disk, a file size limit).
bool writeAll(QIODevice& file, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qint64 written = file.write(bytes.data(), bytes.size());
        if (written <= 0) return false;
        bytes = bytes.sliced(written);
    }
    return true;
}
}  // namespace

QString exportList(QWidget* window, Prompter* prompter, const QString& defaultName,
                const std::function<ExportedList()>& takeList)
{
    const QString path = prompter->saveFileName(defaultName);
    if (path.isEmpty()) return {};
    const ExportedList list = takeList();

    // A device the user chose (a null device, a printer port) is written into; a FIFO,
    // a socket or a folder is refused, never replaced.
    SaveTarget target(path, SaveTarget::Way::Replace, SaveTarget::Devices::WriteInto);
    auto fail = [&](const QString& reason) {
        target.cancel();
        prompter->message(QStringLiteral("The file %1 could not be written: %2")
                              .arg(QDir::toNativeSeparators(path), reason));
    };
    // Unbuffered: a buffered QSaveFile can lose a failed final flush and commit a
    // truncated file. The export buffers in large chunks itself.
    if (!target.open(QIODevice::Unbuffered)) {
        fail(target.errorString());
        return {};
    }
    QIODevice& file = *target.device();

    QByteArray chunk;
    chunk.reserve(kChunk + 4096);
    for (qsizetype i = 0; i < list.headings.size(); ++i) {
        if (i > 0 && !list.trailingTabs) chunk += '\t';
        tabfield::append(chunk, list.headings[i]);
        if (list.trailingTabs) chunk += '\t';
    }
    chunk += '\n';

    QElapsedTimer running;
    running.start();
    qint64 lastRepaint = 0;
    std::unique_ptr<QProgressDialog> progress;
    for (qsizetype row = 0; row < list.rows; ++row) {
        list.appendRow(row, chunk);
        chunk += '\n';
        if (chunk.size() >= kChunk) {
            if (!writeAll(file, chunk)) {
                fail(file.errorString());
                return {};
            }
            chunk.resize(0);
        }
        if ((row & 0xfff) != 0xfff) continue;
        const qint64 elapsed = running.elapsed();
        if (elapsed < kShowProgressAfterMs || elapsed - lastRepaint < kRepaintEveryMs) continue;
        lastRepaint = elapsed;
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(
                QStringLiteral("Writing %1").arg(QDir::toNativeSeparators(path)),
                QStringLiteral("Cancel"), 0, 1000, window);
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
            progress->setAutoClose(false);
            progress->setAutoReset(false);
            progress->show();
        }
        progress->setValue(int(row * 1000 / list.rows));
        QApplication::processEvents();
        if (progress->wasCanceled()) {
            target.cancel();  // the user chose to stop: nothing is written
            return {};
        }
        if (!list.stillThere()) {
            fail(QStringLiteral("the list was cleared while it was being written."));
            return {};
        }
    }
    if (!writeAll(file, chunk)) {
        fail(file.errorString());
        return {};
    }
    if (!target.commit()) {
        fail(target.errorString());
        return {};
    }
    return path;
}
