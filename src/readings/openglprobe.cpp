#include "openglprobe.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <optional>
#include <utility>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "view3dshaders.h"

OpenGLProbe probeOpenGL()
{
    OpenGLProbe probe;
    QOffscreenSurface surface;
    surface.create();
    if (!surface.isValid()) return probe;
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface)) return probe;
    if (context.format().majorVersion() >= 2) {
        QOpenGLShaderProgram program;
        probe.available = view3dshaders::build(program);
    }
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray renderer = QByteArray(name ? name : "").toLower();
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (renderer.contains(word)) probe.software = true;
    context.doneCurrent();
    return probe;
}

namespace {

// The child's answer is one byte: kAnswered plus the two flags. Anything else, or the
// pipe closing without a byte (a driver that crashed on the way), means no usable
// OpenGL.
constexpr unsigned char kAnswered = 64;
constexpr unsigned char kAvailable = 1;
constexpr unsigned char kSoftware = 2;
// How often a child that has answered, or was killed, is looked for until it is gone;
// one that has answered and lingers this long is killed.
constexpr int kReapIntervalMs = 20;
constexpr int kLingerMs = 1000;

struct Waiting {
    QPointer<QObject> context;
    std::function<void()> known;
};

struct Child {
    pid_t pid;
    QElapsedTimer since;  // since it answered or was killed
};

// Event-thread state of the one question.
struct Question {
    pid_t child = 0;  // asked and not answered yet
    int pipe = -1;    // its answer comes here
    int patienceMs = 0;
    QElapsedTimer asked;
    std::optional<OpenGLProbe> answer;
    std::vector<Waiting> waiting;
    std::vector<Child> unreaped;
    // Live while the application is.
    QPointer<QSocketNotifier> notifier;
    QPointer<QTimer> patience;
    QPointer<QTimer> reaper;
};

Question& question()
{
    static Question q;
    return q;
}

void watch();

void reapChildren()
{
    Question& q = question();
    std::erase_if(q.unreaped, [](Child& child) {
        int status = 0;
        const pid_t ended = waitpid(child.pid, &status, WNOHANG);
        if (ended == child.pid || (ended < 0 && errno == ECHILD)) return true;
        // Answered, but not ending: it has nothing more to say.
        if (child.since.elapsed() > kLingerMs) kill(child.pid, SIGKILL);
        return false;
    });
    if (q.unreaped.empty() && q.reaper) q.reaper->stop();
}

// Without an event loop to come back from, the child is killed and waited for here.
void reapNowOrLater(pid_t pid)
{
    Question& q = question();
    q.unreaped.push_back({pid, {}});
    q.unreaped.back().since.start();
    reapChildren();
    if (q.unreaped.empty()) return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (!q.reaper) {
            q.reaper = new QTimer(app);
            q.reaper->setInterval(kReapIntervalMs);
            QObject::connect(q.reaper, &QTimer::timeout, reapChildren);
        }
        q.reaper->start();
        return;
    }
    for (const Child& child : q.unreaped) {
        kill(child.pid, SIGKILL);
        int status = 0;
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {}
    }
    q.unreaped.clear();
}

void settle(OpenGLProbe answer)
{
    Question& q = question();
    q.answer = answer;
    if (q.notifier) {
        q.notifier->setEnabled(false);  // before its descriptor closes
        q.notifier->deleteLater();
    }
    if (q.patience) q.patience->deleteLater();
    if (q.pipe >= 0) close(q.pipe);
    q.pipe = -1;
    const pid_t child = q.child;
    q.child = 0;
    if (child > 0) reapNowOrLater(child);
    // From the event loop, in the order asked, each with its context alive.
    for (Waiting& w : std::exchange(q.waiting, {}))
        if (w.context) QMetaObject::invokeMethod(w.context, std::move(w.known), Qt::QueuedConnection);
}

// Takes the answer when the child has given it or ended; false while it is still busy.
bool takeAnswer()
{
    Question& q = question();
    unsigned char byte = 0;
    const ssize_t n = read(q.pipe, &byte, 1);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    if (n == 1 && (byte & ~(kAvailable | kSoftware)) == kAnswered)
        settle(OpenGLProbe{(byte & kAvailable) != 0, (byte & kSoftware) != 0});
    else
        settle(OpenGLProbe{});
    return true;
}

void giveUp()
{
    Question& q = question();
    if (q.child > 0) kill(q.child, SIGKILL);
    settle(OpenGLProbe{});
}

int patienceLeft()
{
    const Question& q = question();
    return int(std::max<qint64>(0, q.patienceMs - q.asked.elapsed()));
}

// Hears the answer from the event loop.
void watch()
{
    Question& q = question();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || q.child <= 0 || q.notifier) return;
    q.notifier = new QSocketNotifier(q.pipe, QSocketNotifier::Read, app);
    QObject::connect(q.notifier, &QSocketNotifier::activated, [] { takeAnswer(); });
    q.patience = new QTimer(app);
    q.patience->setSingleShot(true);
    QObject::connect(q.patience, &QTimer::timeout, giveUp);
    q.patience->start(patienceLeft());
}

// A child nobody asks about is still heard, and reaped, once the application runs.
void watchWhenTheApplicationRuns()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), watch, Qt::QueuedConnection);
}
Q_COREAPP_STARTUP_FUNCTION(watchWhenTheApplicationRuns)

}  // namespace

pid_t askOpenGLInChildProcess(std::function<OpenGLProbe()> ask, int patienceMs)
{
    Question& q = question();
    if (q.child > 0) giveUp();  // the earlier question goes unanswered
    q.answer.reset();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return -1;
    }
    if (child == 0) {
        close(ends[0]);
        const OpenGLProbe probe = ask();
        const unsigned char byte = kAnswered | (probe.available ? kAvailable : 0) | (probe.software ? kSoftware : 0);
        while (write(ends[1], &byte, 1) < 0 && errno == EINTR) {}
        // Straight out, without tidying up: a driver that failed on the way out must not
        // turn the answer into "absent" nor keep the parent's reaper waiting.
        _exit(0);
    }
    close(ends[1]);
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    q.child = child;
    q.pipe = ends[0];
    q.patienceMs = patienceMs;
    q.asked.start();
    watch();
    return child;
}

bool openGLKnown() { return question().answer.has_value(); }

void whenOpenGLKnown(QObject* context, std::function<void()> known)
{
    Question& q = question();
    if (!q.answer && q.child <= 0) q.answer = probeOpenGL();
    if (q.answer) {
        known();
        return;
    }
    q.waiting.push_back({context, std::move(known)});
    watch();
}

const OpenGLProbe& openGLAnswer()
{
    Question& q = question();
    while (!q.answer && q.child > 0) {
        pollfd ready{q.pipe, POLLIN, 0};
        const int n = poll(&ready, 1, patienceLeft());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            giveUp();
        else
            takeAnswer();
    }
    if (!q.answer) q.answer = probeOpenGL();
    return *q.answer;
}
