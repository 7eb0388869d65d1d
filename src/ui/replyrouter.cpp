#include "replyrouter.h"

#include <QRadioButton>

#include "../readings/dataloggertab.h"
#include "../readings/testtab.h"
#include "../settings/calibrationtab.h"
#include "../settings/configurationtab.h"
#include "connectiontab.h"

void ReplyRouter::showLamp(int code) { t.connection->showLamp(code); }
void ReplyRouter::moduleError(const QString& text, bool reply) { t.connection->moduleError(text, reply); }
void ReplyRouter::moduleConnected() { t.connection->moduleConnected(); }
void ReplyRouter::moduleRateRead(QByteArrayView row) { t.connection->moduleRateRead(row); }
void ReplyRouter::boardInfoRead(const QString& text) { t.connection->boardInfoRead(text); }
void ReplyRouter::moduleInfoRead(const QString& text) { t.connection->moduleInfoRead(text); }

void ReplyRouter::moduleIdentified(bool module20)
{
    t.calibration->moduleIdentified(module20);
    t.configuration->moduleIdentified(module20);
    t.connection->moduleIdentified();
}

void ReplyRouter::settingRead(wire::Reply reply, QByteArrayView value)
{
    t.configuration->settingRead(reply, value);
    // The data log's columns are set up once the read has come this far.
    if (reply == wire::Reply::Declination) t.dataLogger->UpdateDataLoggerListBox();
}

void ReplyRouter::configurationComplete() { t.configuration->RememberModuleValues(); }
void ReplyRouter::selectVaroMode() { t.configuration->SelectRadio(t.configuration->RadioVaroMode); }
void ReplyRouter::calibrationStarted() { t.calibration->calibrationStarted(); }
void ReplyRouter::calibrationStopped() { t.calibration->calibrationStopped(); }
void ReplyRouter::testHeading(float heading) { t.test->testHeading(heading); }
void ReplyRouter::dataLogSentence(QByteArrayView sentence) { t.dataLogger->dataLogSentence(sentence); }
void ReplyRouter::calibrationPoint(float x, float y) { t.calibration->calibrationPoint(x, y); }
void ReplyRouter::unreadableCalibrationSentence() { t.calibration->unreadableSentence(); }
