#pragma once
// "Find Module": tries the nine line rates on the chosen port until the module answers
// the halt, then connects at that rate as choosing it would. It runs only when asked
// and can be cancelled; the window's dispatcher hands it the lines while it searches.
#include <QObject>

#include "ratesearch.h"

class QTimer;
class WdwMain;

class ModuleFinder : public QObject {
    Q_OBJECT
public:
    explicit ModuleFinder(WdwMain& window);

    bool searching() const { return mSearch.running(); }
    // Starts a search, or cancels the one that runs.
    void startOrCancel();
    // Ends a search without connecting; the port is reopened at the rate chosen before.
    void cancel();
    // Ends a search because the port went away or was closed: nothing is reopened.
    void abandon();
    // Takes the complete lines out of the receive buffer (the dispatcher's tick).
    void takeLines();

private:
    void act(serial::RateSearch::Next next);
    void tryRate();
    void restore();
    void say(const QString& text);

    WdwMain& w;
    serial::RateSearch mSearch;
    QTimer* mTimer;
    int mRowBefore = -1;
    QString mPortName;
};
