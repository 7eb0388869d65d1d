#include "qtserialport.h"

#include <QSerialPort>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include "hardwareidentity.h"

QtSerialPort::QtSerialPort(QString name, QString location, QObject* parent)
    : SerialPort(parent), mName(std::move(name)), mLocation(std::move(location)),
      mPort(std::make_unique<QSerialPort>())
{
    connect(mPort.get(), &QSerialPort::readyRead, this, &SerialPort::readyRead);
    connect(mPort.get(), &QSerialPort::errorOccurred, this, &QtSerialPort::handleError);
    mReadPause.setObjectName(QStringLiteral("TimerReadPause"));
    mReadPause.setSingleShot(true);
    mReadPause.setInterval(kReadPauseMs);
    // Never early: what is paced to the reads (a display shown at most ten times a
    // second) would otherwise find its interval not yet up and wake the program again.
    mReadPause.setTimerType(Qt::PreciseTimer);
    connect(&mReadPause, &QTimer::timeout, this, [this] {
        if (QSocketNotifier* notifier = readNotifier(); notifier && mOpened) notifier->setEnabled(true);
    });
}

QtSerialPort::~QtSerialPort() = default;

QString QtSerialPort::hardwareIdentity() const
{
    if (mName.contains(QLatin1Char('/'))) return {};
    return serial::hardwareIdentity(mName);
}

void QtSerialPort::close()
{
    mOpened = false;
    mReadPause.stop();
    mPort->close();
    mPort->clearError();
}

namespace {
// QSerialPort locks a device with a file named after its path ("LCK.." and the path,
// "/" made "_"); a file name is at most 255 bytes.
constexpr qsizetype kLongestLockedPath = 255 - 5;

// The path QSerialPort is given: the device's own path, links resolved, so that the
// lock is the one other programs take for the device, and a long path to a device
// (a deep link) still fits a lock file's name.
QString pathToOpen(const QString& location)
{
    const QString device = QFileInfo(location).canonicalFilePath();
    return device.isEmpty() ? location : device;
}
}  // namespace

bool QtSerialPort::open(const LineSettings& settings)
{
    close();
    mOpenFailure.clear();
    const QString path = pathToOpen(mLocation);
    if (QFile::encodeName(path).size() > kLongestLockedPath) {
        mOpenFailure = QStringLiteral("the device's path is longer than %1 characters").arg(kLongestLockedPath);
        return false;
    }
    mPort->setPortName(path);
    // In the order the window gives them. QSerialPort has one flow-control setting:
    // the hardware kinds (CTS, DTR) are switched off first, XON/XOFF comes last.
    mPort->setBaudRate(settings.baudRate);
    mPort->setDataBits(QSerialPort::DataBits(settings.dataBits));
    if (!settings.ctsFlowControl && !settings.dtrFlowControl)
        mPort->setFlowControl(QSerialPort::NoFlowControl);
    else
        mPort->setFlowControl(QSerialPort::HardwareControl);
    mPort->setParity(settings.parity ? QSerialPort::EvenParity : QSerialPort::NoParity);
    mPort->setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    if (settings.xonXoff) mPort->setFlowControl(QSerialPort::SoftwareControl);

    if (!mPort->open(QIODevice::ReadWrite)) {
        mOpenFailure = mPort->errorString();
        mPort->clearError();
        return false;
    }
    // A pseudo-terminal or a bare UART without modem lines refuses RTS with an
    // unsupported-operation error; the port is still fine to use.
    mPort->setRequestToSend(false);
    mPort->clearError();
    mPort->clear();
    mPort->clearError();
    mOpened = true;
    ++mOpenings;
    return true;
}

bool QtSerialPort::isOpen() const { return mOpened && mPort->isOpen(); }

bool QtSerialPort::write(const QByteArray& bytes)
{
    if (!mOpened) return false;
    if (mPort->write(bytes) != bytes.size()) {
        reportLost(QStringLiteral("write failed: %1").arg(mPort->errorString()));
        return false;
    }
    // Handed to the device now if it takes them (QSerialPort would wait for the event
    // loop). A line held by XOFF takes nothing: asking it would only fail, so the bytes
    // wait for the device to become writable.
    pollfd writable{int(mPort->handle()), POLLOUT, 0};
    if (::poll(&writable, 1, 0) == 1 && (writable.revents & POLLOUT)) mPort->flush();
    return mOpened;
}

qint64 QtSerialPort::bytesToWrite() const { return mOpened ? mPort->bytesToWrite() : 0; }

void QtSerialPort::discardOutput()
{
    // Held up by the far end (XOFF) or a line too slow: the bytes are given up rather
    // than sent at some later moment, and the port stays open.
    if (!mOpened) return;
    mPort->clear(QSerialPort::Output);
    mPort->clearError();
}

QByteArray QtSerialPort::readAll()
{
    QByteArray bytes = mPort->readAll();
    // Reading turns QSerialPort's listening back on; the pause starts after it.
    if (!bytes.isEmpty() && mOpened) pauseReading();
    return bytes;
}

void QtSerialPort::setReadPause(int milliseconds)
{
    // A pause under way keeps its end; the next one has the new length.
    mReadPause.setInterval(std::max(0, milliseconds));
}

// QSerialPort listens to its device through a read notifier of its own, a child of
// the port; without one (another Qt) the port is simply read at every arrival.
QSocketNotifier* QtSerialPort::readNotifier() const
{
    const auto notifiers = mPort->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier* notifier : notifiers)
        if (notifier->type() == QSocketNotifier::Read && notifier->socket() == mPort->handle()) return notifier;
    return nullptr;
}

void QtSerialPort::pauseReading()
{
    // More than one read's chunk already waiting (a fast line, a burst): read on.
    int waiting = 0;
    if (::ioctl(int(mPort->handle()), FIONREAD, &waiting) == 0 && waiting > 0) return;
    QSocketNotifier* notifier = readNotifier();
    if (!notifier) return;
    notifier->setEnabled(false);
    if (!mReadPause.isActive()) mReadPause.start();
}

void QtSerialPort::handleError(int error)
{
    QString why;
    switch (QSerialPort::SerialPortError(error)) {
    case QSerialPort::ResourceError:
        why = mPort->errorString();
        break;
    case QSerialPort::WriteError:
        why = QStringLiteral("write failed: %1").arg(mPort->errorString());
        break;
    case QSerialPort::ReadError:
        // The notifier said there was something to read and the read gave nothing or
        // failed. A far end that hung up (a closed pseudo-terminal master, a dead USB
        // adapter) does this on every pass of the event loop.
        why = QStringLiteral("the device hung up");
        break;
    default:
        // Everything else (an unsupported modem-line request, a time-out) leaves the
        // port usable.
        return;
    }
    if (!mOpened) return;
    // The same errors come from a line that is only noisy: flow-control bytes
    // (XON/XOFF) that wake the reader and are then taken out by the terminal leave
    // nothing to read. Only a device that is really gone is a lost port.
    if (deviceGone()) {
        reportLost(why);
        return;
    }
    mPort->clearError();
    // A failed read may have paused the reading; the next readAll() resumes it.
    QMetaObject::invokeMethod(this, [this, opening = mOpenings] {
        if (mOpened && opening == mOpenings) emit readyRead();
    }, Qt::QueuedConnection);
}

bool QtSerialPort::deviceGone() const
{
    const int fd = int(mPort->handle());
    if (fd < 0) return true;
    // With no events asked for, poll reports only a hang-up or an error.
    pollfd watch{fd, 0, 0};
    if (::poll(&watch, 1, 0) < 0) return errno != EINTR;
    if (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
    termios attributes{};
    if (::tcgetattr(fd, &attributes) != 0) return true;  // a removed adapter: EIO, ENODEV
    return !QFileInfo::exists(mLocation);
}

void QtSerialPort::reportLost(const QString& why)
{
    // Once per opening: QSerialPort repeats a hang-up error on every pass of the
    // event loop until the port is closed.
    if (!mOpened) return;
    mOpened = false;
    // The error arrives from inside QSerialPort's own notification; closing the port
    // there would pull the device out from under it, so it is closed, and the loss
    // reported, from the event loop.
    QMetaObject::invokeMethod(this, [this, why, opening = mOpenings] {
        if (opening != mOpenings) return;  // reopened since: a new, working port
        mPort->close();
        mPort->clearError();
        emit lost(why);
    }, Qt::QueuedConnection);
}

void addSystemSerialPorts(PortList& list)
{
    list.watchSystem([] { return serial::scanSystemPorts(); },
                     [](const QString& name, const QString& location) -> std::unique_ptr<SerialPort> {
                         return std::make_unique<QtSerialPort>(name, location);
                     });
}
