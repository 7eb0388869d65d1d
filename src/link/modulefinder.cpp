#include "modulefinder.h"

#include <QTimer>

ModuleFinder::ModuleFinder(Line line, QObject* parent)
    : QObject(parent), mLine(std::move(line)), mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, [this] { act(mSearch.timedOut()); });
}

void ModuleFinder::start(const QString& portName, const QVector<qint32>& rates)
{
    if (searching()) return;
    mPortName = portName;
    const serial::RateSearch::Next first = mSearch.start(rates);
    emit searchingChanged(true);
    emit logged(QStringLiteral("Searching for the module on serial port ") + mPortName);
    act(first);
}

void ModuleFinder::cancel()
{
    if (!searching()) return;
    end();
    emit logged(QStringLiteral("Module search cancelled"));
    emit gaveUp(false);
    emit said(QStringLiteral("Module search cancelled."));
}

void ModuleFinder::abandon()
{
    if (!searching()) return;
    end();
    emit said(QString());
}

void ModuleFinder::lineArrived(QByteArrayView line)
{
    if (!searching()) return;
    act(mSearch.lineArrived(line));
}

void ModuleFinder::end()
{
    mSearch.cancel();
    mTimer->stop();
    emit searchingChanged(false);
}

void ModuleFinder::act(serial::RateSearch::Next next)
{
    using Next = serial::RateSearch::Next;
    switch (next) {
    case Next::Try:
        tryRate();
        return;
    case Next::Wait:
        return;
    case Next::Found: {
        mTimer->stop();
        emit searchingChanged(false);
        const qint32 rate = mSearch.rate();
        const QString text = QStringLiteral("Module found at %1 bit/s.").arg(rate);
        emit logged(text.chopped(1));
        // Connecting starts anew and clears the line below Find Module: the finding
        // is said after it.
        emit found(rate);
        emit said(text);
        return;
    }
    case Next::NotFound: {
        mTimer->stop();
        emit searchingChanged(false);
        const QString text = QStringLiteral("No module answered on serial port %1.").arg(mPortName);
        emit logged(text.chopped(1));
        emit gaveUp(true);
        emit said(text);
        return;
    }
    }
}

void ModuleFinder::tryRate()
{
    const qint32 rate = mSearch.rate();
    emit said(QStringLiteral("Trying %1 bit/s…").arg(rate));
    if (!mLine.openAt(rate)) {
        end();
        const QString text = QStringLiteral("Can not open serial port ") + mPortName;
        emit logged(text);
        emit gaveUp(false);
        emit said(text + QLatin1Char('.'));
        return;
    }
    // The halt stops a module that streams, and a module answers it with "$h*".
    mLine.sendHalt(rate);
    // The send may have lost the port, which abandons the search.
    if (searching()) mTimer->start(mSearch.waitMs());
}
