#pragma once
// Shows a text that may change hundreds of times a second (a heading at the line's full
// rate) at a pace a reader can follow, about ten times a second: the first change after
// a quiet spell at once, later ones gathered and the latest shown when the interval is
// up. The label always ends on the latest text; only the ones in between are skipped,
// which nobody could have read.
#include <QPointer>
#include <QString>

#include "pace.h"

class QLabel;

class PacedLabel : public QObject {
public:
    static constexpr int kPerSecond = 10;

    explicit PacedLabel(QLabel* label, int perSecond = kPerSecond);

    void setText(const QString& text);
    // Shows the latest text now (the label is about to be read or hidden).
    void flush();
    // The latest text, shown or about to be.
    QString text() const;

private:
    void show();

    QPointer<QLabel> mLabel;
    QString mLatest;
    Pace* mPace;
};
