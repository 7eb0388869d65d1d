#pragma once
// Counts the paint events of the widgets it is installed on: in all, and by object name.
#include <QEvent>
#include <QMap>
#include <QObject>
#include <QString>

class PaintCounter : public QObject {
public:
    int paints = 0;
    QMap<QString, int> byName;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            ++byName[watched->objectName()];
        }
        return false;
    }
};
