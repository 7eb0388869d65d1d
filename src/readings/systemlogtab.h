#pragma once
// The "System Log" tab: one time-stamped row per notable action, and its export.
#include <QObject>
#include <QString>

#include "../ui/tabservices.h"

class QPushButton;
class QTreeWidget;

class SystemLogTab : public QObject {
    Q_OBJECT
public:
    SystemLogTab(QWidget* page, const TabServices& services, QObject* parent = nullptr);

    QTreeWidget* ListSystemLog = nullptr;
    QPushButton* PushSystemLogExport = nullptr;

    void NewSystemLogEvent(const QString& text);
    QString TimeStamp() const;
    void ListSystemLog_Open();
    void PushSystemLogExport_Action();

private:
    TabServices mServices;
};
