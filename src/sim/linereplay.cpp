#include "linereplay.h"

#include "link/linetext.h"

namespace {
QString quoted(QByteArrayView bytes) { return QLatin1Char('"') + linetext::shown(bytes) + QLatin1Char('"'); }

std::unique_ptr<QIODevice> openBuffer(const QByteArray& bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

bool isHalt(const QByteArray& command) { return command == "h\r" || command == "h"; }
}  // namespace

LineReplay::LineReplay(std::unique_ptr<QIODevice> commands, std::unique_ptr<QIODevice> lines, double speed)
    : mCommandDevice(std::move(commands)),
      mLineDevice(std::move(lines)),
      mCommands(*mCommandDevice),
      mLines(*mLineDevice),
      mSpeed(speed > 0 ? speed : 1.0)
{
}

LineReplay::LineReplay(const QByteArray& recording, double speed)
    : LineReplay(openBuffer(recording), openBuffer(recording), speed)
{
}

QString LineReplay::connectionMissing(const QList<QByteArray>& firstCommands)
{
    // The halt may be found up to kLookAhead commands on, as a command that does not
    // match is looked for.
    for (qsizetype k = 0; k + 1 < firstCommands.size() && k <= kLookAhead; ++k)
        if (isHalt(firstCommands[k]) && firstCommands[k + 1] == "b?\r") return {};
    QStringList first;
    for (qsizetype k = 0; k < qMin<qsizetype>(firstCommands.size(), 3); ++k) first << quoted(firstCommands[k]);
    const QString holds = first.isEmpty() ? QStringLiteral("it holds no command")
                                          : QStringLiteral("its first commands are %1").arg(first.join(QStringLiteral(", ")));
    return QStringLiteral("the recording starts after the connection (%1): a program that connects sends the halt "
                          "\"h\" and then \"b?\", and would get no answer. Start the recording before Connect.")
        .arg(holds);
}

bool LineReplay::finished() const
{
    return mAheadAtEnd && mAhead.empty() && mStarts.empty() && mStepDone && !mLine;
}

void LineReplay::fillAhead()
{
    while (!mAheadAtEnd && mAhead.size() <= size_t(kLookAhead)) {
        std::optional<linerecording::Event> e = mCommands.next();
        if (!e) {
            mAheadAtEnd = true;
            break;
        }
        if (e->direction != LineDirection::ToModule) continue;
        ++mCommandsRead;
        mAhead.push_back({std::move(e->bytes), e->ms, mCommands.position()});
    }
}

void LineReplay::hostWrite(QByteArrayView bytes, double nowMs)
{
    if (mInput.isEmpty()) mInputSince = nowMs;
    mInput.append(bytes.data(), bytes.size());
    match(nowMs);
}

QByteArray LineReplay::take(double nowMs)
{
    // Also finds the end of the recording once the last command was matched.
    fillAhead();
    match(nowMs);
    play(nowMs);
    return std::exchange(mOut, {});
}

void LineReplay::match(double nowMs)
{
    while (!mInput.isEmpty()) {
        fillAhead();
        if (!mAhead.empty() && mInput.startsWith(mAhead.front().bytes)) {
            mInput.remove(0, mAhead.front().bytes.size());
            mInputSince = nowMs;
            Command command = std::move(mAhead.front());
            mAhead.pop_front();
            start(std::move(command), nowMs);
            ++mMatched;
            continue;
        }
        if (!mAhead.empty() && mAhead.front().bytes.startsWith(mInput)) return;  // more to come
        // A command of the program's own: up to its carriage return.
        qsizetype end = mInput.indexOf('\r');
        if (end < 0) {
            if (nowMs - mInputSince < kUnendedCommandMs) return;
            end = mInput.size() - 1;
        }
        qsizetype found = -1;
        for (qsizetype k = 1; k < qsizetype(mAhead.size()) && found < 0; ++k)
            if (mInput.startsWith(mAhead[size_t(k)].bytes)) found = k;
        if (found >= 0) {
            QStringList skipped;
            for (qsizetype k = 0; k < found; ++k) skipped << quoted(mAhead[size_t(k)].bytes);
            mReports << QStringLiteral("the program did not send %1: skipped").arg(skipped.join(QStringLiteral(", ")));
            mAhead.erase(mAhead.begin(), mAhead.begin() + found);
            continue;
        }
        const QByteArray command = mInput.left(end + 1);
        mInput.remove(0, end + 1);
        mInputSince = nowMs;
        mReports << (!mAhead.empty()
                         ? QStringLiteral("the program sent %1 where the recording has %2: ignored")
                               .arg(quoted(command), quoted(mAhead.front().bytes))
                         : QStringLiteral("the program sent %1 after the end of the recording: ignored").arg(quoted(command)));
    }
}

void LineReplay::start(Command command, double nowMs)
{
    // What was due before the command came is no line sent sooner.
    play(nowMs);
    mStarts.push_back({std::move(command), nowMs});
}

bool LineReplay::nextLine()
{
    if (mLine) return true;
    if (mStepDone) return false;
    std::optional<linerecording::Event> e = mLines.next();
    // The step ends at the next command, whichever the program sends next.
    if (!e || e->direction == LineDirection::ToModule) {
        mStepDone = true;
        return false;
    }
    mLine = std::move(e);
    return true;
}

void LineReplay::play(double nowMs)
{
    for (;;) {
        if (!nextLine()) {
            if (mStarts.empty()) return;
            Start next = std::move(mStarts.front());
            mStarts.pop_front();
            const double early = mLastSentAtOnceDueMs ? *mLastSentAtOnceDueMs - next.nowMs : 0;
            if (early >= 1000)
                mReports << QStringLiteral("the program sent %1 %2 s sooner than in the recording: %3 lines before it were sent at once")
                                .arg(quoted(next.command.bytes))
                                .arg(early / 1000, 0, 'f', 1)
                                .arg(mSentAtOnce);
            mSentAtOnce = 0;
            mLastSentAtOnceDueMs.reset();
            mLines.seek(next.command.after, next.command.ms);
            mStartNowMs = next.nowMs;
            mStartMs = next.command.ms;
            mStepDone = false;
            continue;
        }
        const double dueMs = mStartNowMs + double(mLine->ms - mStartMs) / mSpeed;
        // The program has sent the next command: what is left of this step goes at once.
        const bool movedOn = !mStarts.empty();
        if (!movedOn && dueMs > nowMs) return;
        // A line is never cut: one longer than a take goes alone.
        if (!mOut.isEmpty() && mOut.size() + mLine->bytes.size() > kLargestTake) return;
        if (movedOn) {
            mSentAtOnce += int(mLine->bytes.count('\r'));
            mLastSentAtOnceDueMs = dueMs;
        }
        mOut += mLine->bytes;
        mLine.reset();
    }
}
