#pragma once
// "Find Module": tries the line rates on the chosen port until the module answers the
// halt, then tells the window the rate it found. It runs only when asked and can be
// cancelled or abandoned. It does not know the window: the window hands it the two
// things it does to the line (open the port at a rate, send the halt at a rate) and
// the lines that arrive while it searches, and follows its signals.
#include <QByteArrayView>
#include <QObject>
#include <QVector>
#include <functional>

#include "ratesearch.h"

class QTimer;

class ModuleFinder : public QObject {
    Q_OBJECT
public:
    struct Line {
        // Opens the chosen port afresh at this rate, with nothing received yet; false
        // when it would not open.
        std::function<bool(qint32 rate)> openAt;
        // Sends the halt, with its carriage return, at this rate.
        std::function<void(qint32 rate)> sendHalt;
    };

    ModuleFinder(Line line, QObject* parent = nullptr);

    bool searching() const { return mSearch.running(); }
    // Starts a search on the port of this name (for the messages), trying the rates in
    // the order given.
    void start(const QString& portName, const QVector<qint32>& rates);
    // The user ends the search: it says so, and asks for the port at the rate chosen
    // before (gaveUp).
    void cancel();
    // The search ends without a word and without reopening anything: the port went
    // away, or the user chose something else that wins.
    void abandon();
    // A complete line that arrived at the rate being tried.
    void lineArrived(QByteArrayView line);

signals:
    void searchingChanged(bool searching);
    // The line under Find Module.
    void said(const QString& text);
    // A line of the system log.
    void logged(const QString& text);
    // The module answered at this rate: connect at it, as choosing it would.
    void found(qint32 rate);
    // The search ended without a module: reopen the port at the rate chosen before.
    // nothingAnswered: every rate was tried and nothing answered.
    void gaveUp(bool nothingAnswered);

private:
    void act(serial::RateSearch::Next next);
    void tryRate();
    void end();

    Line mLine;
    serial::RateSearch mSearch;
    QTimer* mTimer;
    QString mPortName;
};
