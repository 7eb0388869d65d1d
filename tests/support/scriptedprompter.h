#pragma once
// Answers message boxes, questions, save dialogs and the declination look-up from a
// script, and records them.
#include <QList>
#include <QQueue>
#include <QStringList>
#include <optional>

#include "ui/prompter.h"

class ScriptedPrompter : public Prompter {
public:
    void prepareAnswer(bool yes) { mAnswers.enqueue(yes); }
    // An empty path stands for Cancel.
    void prepareSave(const QString& path) { mSaves.enqueue(path); }

    // Texts of every message box and question box, in the order they were shown.
    QStringList shown;
    // Set when a question or save dialog came without a prepared answer.
    QString unprepared;
    QString lastFileType;  // of the last save dialog for a type other than text

    void message(const QString& text) override { shown << text; }
    bool question(const QString& text) override
    {
        shown << text;
        if (mAnswers.isEmpty()) {
            unprepared = QStringLiteral("question \"%1\" without a prepared answer").arg(text);
            return false;
        }
        return mAnswers.dequeue();
    }
    QString saveFileName(const QString& defaultName) override
    {
        lastDefaultName = defaultName;
        if (mSaves.isEmpty()) {
            unprepared = QStringLiteral("save dialog \"%1\" without a prepared answer").arg(defaultName);
            return {};
        }
        return mSaves.dequeue();
    }
    QString saveFileNameOfType(const QString& defaultName, const QString& fileType) override
    {
        lastFileType = fileType;
        return saveFileName(defaultName);
    }
    QString devicePath(const QStringList& suggestions) override
    {
        lastSuggestions = suggestions;
        if (mPaths.isEmpty()) {
            unprepared = QStringLiteral("device path question without a prepared answer");
            return {};
        }
        return mPaths.dequeue();
    }
    // An empty path stands for Cancel.
    void preparePath(const QString& path) { mPaths.enqueue(path); }
    QString lastDefaultName;
    QStringList lastSuggestions;

    // The next declination look-up: the user types these over the fields it opened with
    // (latitude, longitude, then height and date when given) and presses Use; none
    // stands for Cancel.
    void prepareLookup(const std::optional<QStringList>& typed) { mLookups.enqueue(typed); }
    // The fields each look-up opened with, in order.
    QList<fieldlookup::Entry> lookupsOpened;
    // Set when a prepared Use could not be pressed: the dialog offers Use only while its
    // fields give a declination.
    QString refused;

    std::optional<fieldlookup::Entry> lookUpDeclination(const fieldlookup::Entry& start) override
    {
        lookupsOpened << start;
        if (mLookups.isEmpty()) {
            unprepared = QStringLiteral("declination look-up without a prepared answer");
            return {};
        }
        const std::optional<QStringList> typed = mLookups.dequeue();
        if (!typed) return {};
        fieldlookup::Entry entry = start;
        QString* fields[] = {&entry.latitude, &entry.longitude, &entry.height, &entry.date};
        for (qsizetype i = 0; i < typed->size() && i < 4; ++i) *fields[i] = typed->at(i);
        const fieldlookup::Lookup lookup = fieldlookup::lookUp(entry);
        if (!fieldlookup::moduleDeclination(lookup)) {
            refused = QStringLiteral("no Use in the declination look-up for \"%1\" \"%2\" \"%3\" \"%4\": %5")
                          .arg(entry.latitude, entry.longitude, entry.height, entry.date,
                               lookup.ok() ? QStringLiteral("the declination is undefined there") : lookup.error);
            return {};
        }
        return entry;
    }

private:
    QQueue<bool> mAnswers;
    QQueue<QString> mSaves;
    QQueue<QString> mPaths;
    QQueue<std::optional<QStringList>> mLookups;
};
