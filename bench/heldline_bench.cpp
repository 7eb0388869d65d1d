// The module holds the line (XOFF on a pseudo-terminal) while the user clicks: how
// long each click takes to return, and the longest the event loop goes without a turn
// while the commands wait and are given up. Prints its figures; a click should answer
// within 100 ms.
//
//   heldline_bench [ROUNDS]
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "ptywindow.h"
#include "windowparts.h"

namespace {
void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    PtyWindow pty;
    if (!pty.open()) return 1;
    const int master = pty.master;
    WdwMain& window = *pty.window;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    char sink[4096];
    (void)!::write(master, "$h*\r\n", 5);
    QElapsedTimer wait;
    wait.start();
    while (!window.link()->mConnected && wait.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!window.link()->mConnected) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    window.link()->mReadConfiguration = false;
    runFor(50);
    while (::read(master, sink, sizeof sink) > 0) {}

    // The module holds the line from now on.
    (void)!::write(master, "\x13", 1);
    runFor(50);

    // The longest gap between two turns of the event loop, looked at every 5 ms.
    qint64 longestGap = 0;
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTurn.restart()); });
    turn.start(5);

    const int logBefore = window.systemLogTab()->ListSystemLog->topLevelItemCount();
    std::vector<double> clicks;
    QAbstractButton* buttons[] = {window.configurationTab()->PushConfigurationDefault, window.configurationTab()->RadioCompassMils, window.configurationTab()->CheckDamping,
                                  window.testTab()->PushTestGo, window.testTab()->PushTestGo, window.dataLoggerTab()->PushDataLogGo, window.dataLoggerTab()->PushDataLogGo};
    for (int r = 0; r < rounds; ++r) {
        for (QAbstractButton* button : buttons) {
            QElapsedTimer click;
            click.start();
            button->click();
            clicks.push_back(double(click.nsecsElapsed()) / 1e6);
            runFor(30);
        }
        runFor(1200);  // the deadline passes: the burst is given up
    }
    turn.stop();
    int heldUpLines = 0, changeLines = 0;
    for (int i = logBefore; i < window.systemLogTab()->ListSystemLog->topLevelItemCount(); ++i) {
        const QString text = window.systemLogTab()->ListSystemLog->topLevelItem(i)->text(1);
        heldUpLines += text.contains(QLatin1String("is held up"));
        changeLines += text.startsWith(QLatin1String("Change ")) || text.startsWith(QLatin1String("Enable ")) ||
                       text.startsWith(QLatin1String("Disable "));
    }
    std::sort(clicks.begin(), clicks.end());
    std::printf("held line: %zu clicks, longest %.2f ms, median %.2f ms; longest event-loop gap %lld ms "
                "(target: a click answers within 100 ms); %d held-up lines, %d change lines logged, "
                "%zd bytes reached the module\n",
                clicks.size(), clicks.back(), clicks[clicks.size() / 2], static_cast<long long>(longestGap),
                heldUpLines, changeLines, std::max<ssize_t>(0, ::read(master, sink, sizeof sink)));
    window.allowClose();
    return 0;
}
