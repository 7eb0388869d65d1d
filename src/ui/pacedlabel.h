#pragma once
// Shows a text that may change hundreds of times a second (a heading at the line's full
// rate) at a pace a reader can follow, about ten times a second: the first change after
// a quiet spell at once, later ones gathered and the latest shown when the interval is
// up. The label always ends on the latest text; only the ones in between are skipped,
// which nobody could have read.
#include <QPointer>
#include <QString>
#include <functional>

#include "pace.h"

class QLabel;

class PacedLabel : public QObject {
public:
    static constexpr int kPerSecond = 10;

    explicit PacedLabel(QLabel* label, int perSecond = kPerSecond);

    void setText(const QString& text);
    // What the label shows for a text, decided when it is shown: a text may be set some
    // two hundred times a second, and measuring each would cost more than the rest.
    void setFit(std::function<QString(const QString&)> fit) { mFit = std::move(fit); }
    // Shows the latest text now (the label is about to be read or hidden).
    void flush();
    // The latest text, shown or about to be (as the fit shows it).
    QString text() const;

private:
    void show();

    QPointer<QLabel> mLabel;
    QString mLatest;
    std::function<QString(const QString&)> mFit;
    Pace* mPace;
};
