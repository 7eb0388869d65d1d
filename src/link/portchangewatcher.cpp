#include "portchangewatcher.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace serial {

namespace {
// Mount points escape blanks and backslashes as octal (\040).
QString unescaped(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

bool lies(const QString& folder, const QString& mountPoint)
{
    if (mountPoint == QLatin1String("/")) return true;
    return folder == mountPoint || folder.startsWith(mountPoint + QLatin1Char('/'));
}
}  // namespace

bool kernelKeepsFolder(const QByteArray& mountInfo, const QString& folder)
{
    const QString path = QDir::cleanPath(folder);
    qsizetype longest = -1;
    bool kept = false;
    for (const QByteArray& line : mountInfo.split('\n')) {
        // id parent major:minor root mount-point options [optional fields] - type source ...
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 6 || dash + 1 >= fields.size()) continue;
        const QString mountPoint = unescaped(fields[4]);
        // The last of equally long mount points is the one on top.
        if (!lies(path, mountPoint) || mountPoint.size() < longest) continue;
        longest = mountPoint.size();
        kept = fields[dash + 1] == "devtmpfs";
    }
    return kept;
}

}  // namespace serial

PortChangeWatcher::PortChangeWatcher(std::function<void()> changed, QObject* parent, int slowLookMs)
    : QObject(parent), mChanged(std::move(changed))
{
    // Named, so that an idle window's one wake-up every ten seconds is told by name.
    mSlowLook.setObjectName(QStringLiteral("TimerPortSlowLook"));
    mSlowLook.setInterval(slowLookMs);
    connect(&mSlowLook, &QTimer::timeout, this, [this] { mChanged(); });
}

PortChangeWatcher::~PortChangeWatcher() { stop(); }

void PortChangeWatcher::stop()
{
    mSlowLook.stop();
    delete mNotifier;
    mNotifier = nullptr;
    if (mInotify >= 0) close(mInotify);
    mInotify = -1;
    mMechanism = Mechanism::Nothing;
}

void PortChangeWatcher::watch(const QStringList& folders, KernelKeeps kernelKeeps)
{
    stop();
    if (folders.isEmpty()) return;
    if (!kernelKeeps) {
        QFile mounts(QStringLiteral("/proc/self/mountinfo"));
        const QByteArray info = mounts.open(QIODevice::ReadOnly) ? mounts.readAll() : QByteArray();
        kernelKeeps = [info](const QString& folder) { return serial::kernelKeepsFolder(info, folder); };
    }
    bool events = true;
    for (const QString& folder : folders) events = events && kernelKeeps(folder);
    if (events) mInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const QString& folder : folders) {
        if (mInotify < 0) break;
        const uint32_t what = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
        if (inotify_add_watch(mInotify, QFile::encodeName(folder).constData(), what) < 0) {
            close(mInotify);
            mInotify = -1;
        }
    }
    if (mInotify >= 0) {
        mMechanism = Mechanism::Events;
        mNotifier = new QSocketNotifier(mInotify, QSocketNotifier::Read, this);
        connect(mNotifier, &QSocketNotifier::activated, this, [this] { drain(); });
    } else {
        mMechanism = Mechanism::SlowLook;
        mSlowLook.start();
    }
}

void PortChangeWatcher::drain()
{
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
        const ssize_t n = read(mInotify, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (any) mChanged();
}
