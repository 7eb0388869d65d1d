#include "linereplay.h"

#include "link/linetext.h"

namespace {
QString quoted(QByteArrayView bytes) { return QLatin1Char('"') + linetext::shown(bytes) + QLatin1Char('"'); }
}  // namespace

LineReplay::LineReplay(const QList<linerecording::Event>& events, double speed) : mSpeed(speed > 0 ? speed : 1.0)
{
    double commandMs = 0;
    for (const linerecording::Event& e : events) {
        if (e.direction == LineDirection::ToModule) {
            mSteps.append({e.bytes, {}});
            commandMs = double(e.ms);
        } else if (mSteps.isEmpty()) {
            mLead.append({double(e.ms), e.bytes});
        } else {
            mSteps.last().replies.append({double(e.ms) - commandMs, e.bytes});
        }
    }
    for (const Reply& r : std::as_const(mLead)) mScheduled.push_back({r.offsetMs / mSpeed, r.bytes});
}

void LineReplay::hostWrite(QByteArrayView bytes, double nowMs)
{
    collectDue(nowMs);
    if (mInput.isEmpty()) mInputSince = nowMs;
    mInput.append(bytes.data(), bytes.size());
    match(nowMs);
}

QByteArray LineReplay::take(double nowMs)
{
    match(nowMs);
    collectDue(nowMs);
    return std::exchange(mOut, {});
}

void LineReplay::match(double nowMs)
{
    while (!mInput.isEmpty()) {
        if (mNext < mSteps.size() && mInput.startsWith(mSteps[mNext].command)) {
            mInput.remove(0, mSteps[mNext].command.size());
            mInputSince = nowMs;
            play(mSteps[mNext++], nowMs);
            ++mMatched;
            continue;
        }
        if (mNext < mSteps.size() && mSteps[mNext].command.startsWith(mInput)) return;  // more to come
        // A command of the program's own: up to its carriage return.
        qsizetype end = mInput.indexOf('\r');
        if (end < 0) {
            if (nowMs - mInputSince < kUnendedCommandMs) return;
            end = mInput.size() - 1;
        }
        qsizetype found = -1;
        for (qsizetype k = mNext + 1; k < qMin(mSteps.size(), mNext + 1 + kLookAhead) && found < 0; ++k)
            if (mInput.startsWith(mSteps[k].command)) found = k;
        if (found >= 0) {
            QStringList skipped;
            for (qsizetype k = mNext; k < found; ++k) skipped << quoted(mSteps[k].command);
            mReports << QStringLiteral("the program did not send %1: skipped").arg(skipped.join(QStringLiteral(", ")));
            mNext = found;
            continue;
        }
        const QByteArray command = mInput.left(end + 1);
        mInput.remove(0, end + 1);
        mInputSince = nowMs;
        mReports << (mNext < mSteps.size()
                         ? QStringLiteral("the program sent %1 where the recording has %2: ignored")
                               .arg(quoted(command), quoted(mSteps[mNext].command))
                         : QStringLiteral("the program sent %1 after the end of the recording: ignored").arg(quoted(command)));
    }
}

void LineReplay::play(const Step& step, double nowMs)
{
    collectDue(nowMs);
    if (!mScheduled.empty()) {
        int lines = 0;
        for (const Scheduled& s : mScheduled) {
            lines += int(s.bytes.count('\r'));
            mOut += s.bytes;
        }
        const double early = mScheduled.back().dueMs - nowMs;
        mScheduled.clear();
        if (early >= 1000)
            mReports << QStringLiteral("the program sent %1 %2 s sooner than in the recording: %3 lines before it were sent at once")
                            .arg(quoted(step.command))
                            .arg(early / 1000, 0, 'f', 1)
                            .arg(lines);
    }
    for (const Reply& r : step.replies) mScheduled.push_back({nowMs + r.offsetMs / mSpeed, r.bytes});
}

void LineReplay::collectDue(double nowMs)
{
    while (!mScheduled.empty() && mScheduled.front().dueMs <= nowMs) {
        mOut += mScheduled.front().bytes;
        mScheduled.pop_front();
    }
}
