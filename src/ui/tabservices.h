#pragma once
// What every tab is handed by the window: the link to the module, the seams to the
// outside world, the system log, and where the layout measures from. A tab reaches
// another tab only through calls the window gives it (its hooks), never directly.
#include <QString>
#include <functional>

class Clock;
class LinkService;
class Prompter;
class QWidget;

struct TabServices {
    LinkService* link = nullptr;
    Prompter* prompter = nullptr;
    Clock* clock = nullptr;
    // Appends a time-stamped line to the system log.
    std::function<void(const QString& text)> log;
    // The window's content area: the layout measures every control from its corner.
    QWidget* content = nullptr;
    // The tab panel, over which the tab pages lie.
    QWidget* tabPanel = nullptr;
};
