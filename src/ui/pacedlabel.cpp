#include "pacedlabel.h"

#include <QLabel>
#include <algorithm>

PacedLabel::PacedLabel(QLabel* label, int perSecond)
    : QObject(label), mLabel(label), mIntervalMs(1000 / std::max(1, perSecond))
{
    mDue.setSingleShot(true);
    connect(&mDue, &QTimer::timeout, this, &PacedLabel::show);
}

void PacedLabel::setText(const QString& text)
{
    mLatest = text;
    mWaiting = true;
    if (mDue.isActive()) return;  // shown when the interval is up
    const qint64 since = mSinceShown.isValid() ? mSinceShown.elapsed() : mIntervalMs;
    if (since >= mIntervalMs)
        show();
    else
        mDue.start(int(mIntervalMs - since));
}

void PacedLabel::flush()
{
    mDue.stop();
    if (mWaiting) show();
}

QString PacedLabel::text() const { return mWaiting ? mLatest : (mLabel ? mLabel->text() : QString()); }

void PacedLabel::show()
{
    mWaiting = false;
    mSinceShown.start();
    if (mLabel) mLabel->setText(mLatest);
}
