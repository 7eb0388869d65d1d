#include "pendinghalts.h"

#include <algorithm>

quint64 PendingHalts::sent(qint64 deadlineMs, HaltFor purpose)
{
    const quint64 number = mNext++;
    mWaiting.push_back({number, deadlineMs, purpose});
    return number;
}

void PendingHalts::notSent(quint64 number)
{
    std::erase_if(mWaiting, [number](const Halt& h) { return h.number == number; });
}

bool PendingHalts::answer(HaltFor* purpose)
{
    if (mWaiting.empty()) return false;
    if (purpose) *purpose = mWaiting.front().purpose;
    const quint64 number = mWaiting.front().number;
    mWaiting.pop_front();
    // The module has dealt with everything sent before this halt: a command of those
    // still waiting was answered otherwise (an error, say), and waits no more.
    std::erase_if(mCommands, [number](const Command& c) { return c.haltsBefore <= number; });
    return true;
}

int PendingHalts::expire(qint64 nowMs)
{
    const auto before = mWaiting.size();
    std::erase_if(mWaiting, [nowMs](const Halt& h) { return h.deadlineMs <= nowMs; });
    return int(before - mWaiting.size());
}

void PendingHalts::clear()
{
    mWaiting.clear();
    mCommands.clear();
}

void PendingHalts::awaiting(wire::Reply acknowledgement)
{
    mCommands.push_back({acknowledgement, mNext});
}

bool PendingHalts::acknowledged(wire::Reply acknowledgement)
{
    const auto oldest = std::find_if(mCommands.begin(), mCommands.end(), [acknowledgement](const Command& c) {
        return c.acknowledgement == acknowledgement;
    });
    // Nothing of its kind was asked for: nothing says it is late, and it is taken as
    // the modes have always taken it.
    if (oldest == mCommands.end()) return true;
    const bool stands = oldest->haltsBefore == mNext;
    mCommands.erase(oldest);
    return stands;
}

std::optional<wire::Reply> startAcknowledgement(QByteArrayView command)
{
    if (command.startsWith("ec=")) return wire::Reply::CompassWord;
    if (command.startsWith("em=")) return wire::Reply::MagnetometerWord;
    if (command.startsWith("et=")) return wire::Reply::TemperatureWord;
    if (command.startsWith("sdo=") || command == "sdo?") return wire::Reply::OutputMode;
    if (command == "mpcal=e") return wire::Reply::CalibrationStarted;
    return std::nullopt;
}

qint64 PendingHalts::nextDeadline() const
{
    qint64 earliest = 0;
    for (const Halt& h : mWaiting)
        if (earliest == 0 || h.deadlineMs < earliest) earliest = h.deadlineMs;
    return earliest;
}
