#pragma once
// When to reopen a lost port that is there again. A port the port watch saw go and
// come back is tried at once: one try per return. A port that is there at every look
// (back before the watch could see it gone, or failing as soon as it is opened) is
// tried at the first look that finds it, and then only after a wait that doubles
// with each try, so a port that fails at once is not hammered. Times are ticks
// (sixtieths of a second).
#include <QtGlobal>
#include <optional>

class ReconnectPacer {
public:
    static constexpr qint64 kFirstWait = 60;        // one second
    static constexpr qint64 kLongestWait = 60 * 32;  // about half a minute

    // The port was lost at `now`. A loss long after the last try (the port had been
    // working) starts the waits over; one soon after it keeps them growing.
    void lost(qint64 now);
    // A look found the port gone: its return is tried at once.
    void sawGone();
    // A look at `now` found the port there and openable: whether to reopen it now.
    // A yes counts as a try.
    bool shouldTry(qint64 now);

private:
    std::optional<qint64> mLastTry;
    std::optional<qint64> mNextTry;  // none: at the next look
    qint64 mWait = kFirstWait;
};
