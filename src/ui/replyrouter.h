#pragma once
// The switchboard's side of the link: each reply or sentence the link service hands
// over goes to the tab that owns it.
#include "../link/linkclient.h"

class CalibrationTab;
class ConfigurationTab;
class ConnectionTab;
class DataLoggerTab;
class TestTab;

class ReplyRouter : public LinkClient {
public:
    struct Tabs {
        ConnectionTab* connection = nullptr;
        ConfigurationTab* configuration = nullptr;
        CalibrationTab* calibration = nullptr;
        TestTab* test = nullptr;
        DataLoggerTab* dataLogger = nullptr;
    };
    explicit ReplyRouter(const Tabs& tabs) : t(tabs) {}

    void showLamp(int code) override;
    void moduleError(const QString& text, bool reply) override;
    void moduleConnected() override;
    void moduleRateRead(QByteArrayView row) override;
    void boardInfoRead(const QString& text) override;
    void moduleInfoRead(const QString& text) override;
    void moduleIdentified(bool module20) override;
    void settingRead(wire::Reply reply, QByteArrayView value) override;
    void configurationComplete() override;
    void selectVaroMode() override;
    void calibrationStarted() override;
    void calibrationStopped() override;
    void testHeading(float heading) override;
    void dataLogSentence(QByteArrayView sentence) override;
    void calibrationPoint(float x, float y) override;
    void unreadableCalibrationSentence() override;

private:
    Tabs t;
};
