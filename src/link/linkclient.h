#pragma once
// Whoever the link hands the module's replies and sentences to. The link service
// parses each line and calls one of these; the window routes each call to the tab
// that owns it. Nothing here is a widget.
#include <QByteArrayView>
#include <QString>

#include "wireprotocol.h"

class LinkClient {
public:
    virtual ~LinkClient() = default;

    // The connection lamp: a lamp::Code.
    virtual void showLamp(int code) = 0;
    // A line with the module's error indication arrived: `text` says what it means,
    // and `reply` is true when it was the module's error reply to a command (worth a
    // line in the log), false for an error mark on another line (a reading).
    virtual void moduleError(const QString& text, bool reply)
    {
        Q_UNUSED(text);
        Q_UNUSED(reply);
    }
    // The first line with "$" after the port opened: the module is there.
    virtual void moduleConnected() = 0;

    // The configuration read, one reply at a time.
    // The module's line rate: the row of the rate list, as the module wrote it.
    virtual void moduleRateRead(QByteArrayView row) = 0;
    virtual void boardInfoRead(const QString& text) = 0;
    virtual void moduleInfoRead(const QString& text) = 0;
    // Every identity reply, read or not: module "20" lacks some settings.
    virtual void moduleIdentified(bool module20) = 0;
    // One setting's value (north reference, units, halt, declination, damping, damp
    // size, ASIC period, output mode), from the end of its tag to the first "*".
    virtual void settingRead(wire::Reply reply, QByteArrayView value) = 0;
    // The last reply of the read has been shown.
    virtual void configurationComplete() = 0;

    // A step of a mode's start that goes through the Varo output mode setting.
    virtual void selectVaroMode() = 0;

    // The calibration exchange.
    virtual void calibrationStarted() = 0;
    virtual void calibrationStopped() = 0;

    // Data sentences, each to the one mode that takes it.
    virtual void testHeading(float heading) = 0;
    virtual void dataLogSentence(QByteArrayView sentence) = 0;
    virtual void calibrationPoint(float x, float y) = 0;
    // A calibration sentence whose X or Y is beyond a float's range.
    virtual void unreadableCalibrationSentence() = 0;
};
