#include "modeswitch.h"

CommandFate ModeSwitch::switched(Show before, Show after, std::function<void()> done)
{
    if (mWaiting == 0) mModuleState = std::move(before);
    ++mWaiting;
    const quint64 generation = mGeneration;
    CommandFate fate;
    fate.sent = [this, generation, after = std::move(after), done = std::move(done)] {
        if (generation == mGeneration) {
            --mWaiting;
            mModuleState = after;
        }
        if (done) done();
    };
    // A burst is given up whole, so every switch still waiting ends here together;
    // each shows the same state.
    fate.notSent = [this, generation] {
        if (generation != mGeneration) return;
        --mWaiting;
        if (mModuleState) mModuleState();
    };
    return fate;
}

void ModeSwitch::leave()
{
    // The state kept for a give-up may stay: only switches made since use it, and the
    // first of them replaces it.
    ++mGeneration;
    mWaiting = 0;
}
