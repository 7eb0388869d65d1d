#pragma once
// The search for the module's line rate as a state machine: it is told when a line
// arrives and when the wait for one ran out, and answers with what to do next. The
// window's timer and serial port carry the steps out.
#include <QByteArrayView>
#include <QVector>

namespace serial {

class RateSearch {
public:
    enum class Next {
        Try,       // open the port at rate(), send the halt, wait waitMs() for a line
        Wait,      // keep waiting at the same rate
        Found,     // the module answered at rate()
        NotFound,  // no rate brought an answer
    };

    // rates: the rates to try, in the order given.
    Next start(const QVector<qint32>& rates);
    // A complete line arrived at the rate being tried; only the answer to the halt
    // (wire::isHaltAnswer) is the module.
    Next lineArrived(QByteArrayView line);
    Next timedOut();
    void cancel() { mRunning = false; }

    bool running() const { return mRunning; }
    qint32 rate() const { return mRates.value(mAt); }
    // How long to wait for the answer at the rate being tried: a moment for the
    // module, plus the halt and a short reply on the line at that rate.
    int waitMs() const { return waitMs(rate()); }
    static int waitMs(qint32 rate);

private:
    QVector<qint32> mRates;
    int mAt = 0;
    bool mRunning = false;
};

}  // namespace serial
