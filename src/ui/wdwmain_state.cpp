#include "wdwmain.h"

#include "../link/linkservice.h"
#include "../readings/testtab.h"
#include "../settings/calibrationtab.h"
#include "connectiontab.h"

#include <QHash>
#include <charconv>
#include <functional>

namespace {
QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString text(qint32 value) { return QString::number(value); }
// Fewest digits that read back as the same float.
QString text(float value)
{
    // std::to_chars on a float gives the shortest text that reads back as that float.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}
QString text(const QString& value) { return value; }
QString text(const QByteArray& value) { return QString::fromLatin1(value); }
template <typename T>
QString text(const QVector<T>& values)
{
    QStringList parts;
    for (const T& v : values) parts << text(v);
    return parts.join(QLatin1Char(','));
}
QString text(const QMap<qint32, qint32>& map)
{
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return parts.join(QLatin1Char(','));
}

using Reader = std::function<QString(const WdwMain&)>;

const QList<QPair<QString, Reader>>& readers()
{
// Each name read where it lives now: the window, the link service or a tab.
#define STATE(owner, member) {QStringLiteral(#member), [](const WdwMain& w) { return text(owner member); }}
    static const QList<QPair<QString, Reader>> table = {
        STATE(w.connectionTab()->, mSerialPort),
        STATE(w.link()->, mBaudRate),
        STATE(w.link()->, mInputStr),
        STATE(w.calibrationTab()->, mUserCalDataCount),
        STATE(w.link()->, mConnected),
        STATE(w.connectionTab()->, mStartUp),
        STATE(w.link()->, mSerialPortAvailable),
        STATE(w., mPrevTab),
        STATE(w., mSkipThisTabChange),
        STATE(w., mNewTab),
        STATE(w.link()->, mReadConfiguration),
        STATE(w.link()->, mUserCalibration),
        STATE(w.link()->, mCalibrationHaltSent),
        STATE(w.link()->, mTestGoing),
        STATE(w.testTab()->, m3DModel),
        STATE(w.link()->, mDataLogging),
        STATE(w.link()->, mEvent),
        STATE(w.testTab()->, mHeading),
        STATE(w.testTab()->, mPitch),
        STATE(w.testTab()->, mRoll),
        STATE(w.link()->, mError),
        STATE(w.link()->, mOldError),
        STATE(w.connectionTab()->, mSetModuleBaudRate),
        STATE(w.connectionTab()->, mComputerBaudRate),
        STATE(w.connectionTab()->, mListBaudRate),
        STATE(w.link()->, m3AxisModule),
        STATE(w.link()->, mDataLoggingNow),
        STATE(w.testTab()->, mArrowModel),
        STATE(w.link()->, mReadDravikInfo),
        STATE(w.calibrationTab()->, mUserCalDataX),
        STATE(w.calibrationTab()->, mUserCalDataY),
        STATE(w.link()->, mModuleID),
        STATE(w.connectionTab()->, mSerialPortName),
        STATE(w.connectionTab()->, mLostPortName),
    };
#undef STATE
    return table;
}
}  // namespace

QString WdwMain::stateValue(const QString& name) const
{
    for (const auto& [member, read] : readers())
        if (member == name) {
            // An empty value is still a known member: never the null "unknown" answer.
            const QString value = read(*this);
            return value.isNull() ? QStringLiteral("") : value;
        }
    return {};
}

QStringList WdwMain::stateNames()
{
    QStringList names;
    for (const auto& entry : readers()) names << entry.first;
    return names;
}
