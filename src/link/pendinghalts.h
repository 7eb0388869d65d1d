#pragma once
// Halts sent to the module whose answer ("$h") is still to come, and the commands of a
// mode's start whose acknowledgement is. The module answers every command in order, so
// an answer "$h" belongs to the oldest halt still waiting, and an acknowledgement such
// as "$ec=" to the oldest "ec=" still waiting. An acknowledgement of a command that a
// halt followed belongs to a start that was stopped since: it moves nothing on. A halt
// whose answer does not come by its deadline is given up.
#include <QByteArrayView>
#include <QtGlobal>

#include <deque>
#include <optional>

#include "wireprotocol.h"

// What a halt ends, for what its answer moves on.
enum class HaltFor {
    Stop,              // a mode's stop, or the halt before a mode's start
    CalibrationStop,   // the calibration's Stop: its answer ends the calibration
};

class PendingHalts {
public:
    // A halt was handed to the port; its answer is awaited until `deadlineMs`.
    // Returns the halt's number, for notSent().
    quint64 sent(qint64 deadlineMs, HaltFor purpose = HaltFor::Stop);
    // The halt never left (given up on a held line): no answer is awaited for it.
    void notSent(quint64 number);
    // An answer arrived. False when no halt waited (one given up, say); else the
    // oldest is taken off and its purpose is handed back.
    bool answer(HaltFor* purpose);
    // Gives up the halts whose deadline has come; returns how many.
    int expire(qint64 nowMs);
    // The line closed: no answer will come.
    void clear();

    // A command was sent whose acknowledgement moves a mode's start on.
    void awaiting(wire::Reply acknowledgement);
    // Such an acknowledgement arrived; the oldest command of its kind is taken off.
    // False when that command was followed by a halt: its start was stopped since.
    bool acknowledged(wire::Reply acknowledgement);

    bool waiting() const { return !mWaiting.empty(); }
    int count() const { return int(mWaiting.size()); }
    // The earliest deadline of a halt waiting (0 when none waits).
    qint64 nextDeadline() const;

private:
    struct Halt {
        quint64 number;
        qint64 deadlineMs;
        HaltFor purpose;
    };
    struct Command {
        wire::Reply acknowledgement;
        quint64 haltsBefore;  // halts sent before it
    };
    std::deque<Halt> mWaiting;
    std::deque<Command> mCommands;
    quint64 mNext = 0;
};

// The acknowledgement a command of a mode's start is answered with ("ec=e" → "$ec=",
// "sdo?" → "$sdo="), or none for any other command.
std::optional<wire::Reply> startAcknowledgement(QByteArrayView command);
