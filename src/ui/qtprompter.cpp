#include "qtprompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "../settings/declinationlookup.h"

void QtPrompter::message(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, mParent);
    box.exec();
}

bool QtPrompter::question(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No, mParent);
    return box.exec() == QMessageBox::Yes;
}

QString QtPrompter::saveFileName(const QString& defaultName)
{
    // The one file type "text": plain text files, no extension added.
    return QFileDialog::getSaveFileName(mParent, QString(), defaultName,
                                        QStringLiteral("text (*)"));
}

QString QtPrompter::saveFileNameOfType(const QString& defaultName, const QString& fileType)
{
    return QFileDialog::getSaveFileName(mParent, QString(), defaultName, fileType);
}

QString QtPrompter::devicePath(const QStringList& suggestions)
{
    bool ok = false;
    const QString path = QInputDialog::getItem(mParent, QStringLiteral("Other Device"),
                                               QStringLiteral("Device path, for example /dev/pts/3:"),
                                               suggestions, 0, true, &ok);
    return ok ? path.trimmed() : QString();
}

std::optional<fieldlookup::Entry> QtPrompter::lookUpDeclination(const fieldlookup::Entry& start)
{
    DeclinationLookup dialog(start, mParent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.entry();
}
