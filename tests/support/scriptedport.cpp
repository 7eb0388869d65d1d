#include "scriptedport.h"

#include <QMetaObject>
#include <utility>

bool ScriptedPort::deliver(const QByteArray& bytes)
{
    if (!mOpen) return false;
    if (mModuleRate != 0 && lastSettings().baudRate != mModuleRate) return false;
    QByteArray data = bytes;
    if (lastSettings().xonXoff) {
        // The terminal acts on flow-control bytes and does not pass them on.
        const qsizetype xoff = data.lastIndexOf('\x13');
        const qsizetype xon = data.lastIndexOf('\x11');
        if (xoff >= 0 || xon >= 0) setHeld(xoff > xon);
        data.replace('\x13', QByteArray()).replace('\x11', QByteArray());
    }
    mReceived += data;
    QMetaObject::invokeMethod(this, [this] { if (!mReceived.isEmpty()) emit readyRead(); },
                              Qt::QueuedConnection);
    return true;
}

void ScriptedPort::pull(const QString& why)
{
    if (!mOpen) return;
    emit lost(why);
}

QByteArray ScriptedPort::takeWritten()
{
    QByteArray all = mWritten;
    mWritten.clear();
    return all;
}

void ScriptedPort::close()
{
    if (mOpen) ++mCloses;
    mOpen = false;
    mHeld = false;
    mUnsent.clear();
    mReceived.clear();
}

bool ScriptedPort::open(const LineSettings& settings)
{
    mOpenings.append(settings);
    mOpen = !mFailOpen;
    return mOpen;
}

bool ScriptedPort::write(const QByteArray& bytes)
{
    if (!mOpen || mFailWrites) return false;
    if (mHeld)
        mUnsent += bytes;
    else
        mWritten += bytes;
    return true;
}

void ScriptedPort::setHeld(bool held)
{
    mHeld = held;
    // Released: what waited leaves now.
    if (!held) mWritten += std::exchange(mUnsent, {});
}

QByteArray ScriptedPort::readAll()
{
    QByteArray all = mReceived;
    mReceived.clear();
    return all;
}
