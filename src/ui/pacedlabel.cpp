#include "pacedlabel.h"

#include <QLabel>

PacedLabel::PacedLabel(QLabel* label, int perSecond)
    : QObject(label), mLabel(label), mPace(new Pace(this, perSecond, [this] { show(); }))
{
}

void PacedLabel::setText(const QString& text)
{
    mLatest = text;
    mPace->ask();
}

void PacedLabel::flush() { mPace->flush(); }

QString PacedLabel::text() const
{
    if (!mPace->waiting()) return mLabel ? mLabel->text() : QString();
    return mFit ? mFit(mLatest) : mLatest;
}

void PacedLabel::show()
{
    if (mLabel) mLabel->setText(mFit ? mFit(mLatest) : mLatest);
}
