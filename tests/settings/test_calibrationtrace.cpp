// The calibration graph's trace kept drawn between frames: whatever way the points
// arrive, each frame is the picture a trace drawn afresh from the first point gives,
// and while the scale and the screen stay only the new points are drawn.
#include <QPainter>
#include <QTest>
#include <cmath>
#include <numbers>

#include "settings/calibrationreport.h"
#include "settings/calibrationtrace.h"

namespace {
struct Points {
    QVector<float> x, y;
    void add(double px, double py)
    {
        x.append(float(px));
        y.append(float(py));
    }
    int size() const { return int(x.size()); }
};

// A turn round (0.2, -0.1) of the given radius, `count` points, starting at `from`.
void addTurn(Points& p, int count, double radius, double from = 0)
{
    for (int k = 0; k < count; ++k) {
        const double a = from + 2 * std::numbers::pi * k / count;
        p.add(0.2 + radius * std::cos(a), -0.1 + 0.8 * radius * std::sin(a));
    }
}

// A grid like the one behind the graph: grey lines every 32 pixels on a light panel.
QImage grid(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(239, 239, 239));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (x % 32 == 0 || y % 32 == 0) image.setPixel(x, y, qRgb(176, 176, 176));
    return image;
}

// What a trace drawn from nothing shows for the first n points.
QImage freshFrame(const Points& p, int n, const calanalysis::Screen& screen, QSize size, bool onGrid)
{
    CalibrationTrace fresh;
    if (onGrid) fresh.setBackdrop(grid(size));
    fresh.update(p.x.constData(), p.y.constData(), n, 1, screen, size);
    return fresh.frame().copy();
}

int bluePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == CalibrationTrace::traceColour();
    return count;
}
}  // namespace

class TestCalibrationTrace : public QObject {
    Q_OBJECT
private slots:
    void framesMatchAFreshTrace_data();
    void framesMatchAFreshTrace();
    void overlayDrawnUnderTheTrace_data();
    void overlayDrawnUnderTheTrace();
};

void TestCalibrationTrace::framesMatchAFreshTrace_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("step");          // points added between frames
    QTest::addColumn<bool>("screened");     // the screen of outliers is worked out anew now and then
    // Redrawings in the second half of the run: at most this many, or with -1 in
    // most frames.
    QTest::addColumn<int>("secondHalfRedrawings");
    QTest::addColumn<bool>("onGrid");  // drawn on an opaque backdrop
    // Two turns on one circle: once the first turn has set the ranges, the second
    // only adds points.
    QTest::newRow("steady circle") << "circle" << 7 << false << 1 << false;
    QTest::newRow("steady circle, point by point") << "circle" << 1 << false << 1 << false;
    // A spiral outwards: nearly every frame widens the range, so the trace is redrawn.
    QTest::newRow("growing spiral") << "spiral" << 9 << false << -1 << false;
    // Wild points among the circle's: the screen leaves them out (crosses at the edge)
    // and changes as it is worked out again; each change redraws.
    QTest::newRow("circle with outliers, screened") << "outliers" << 11 << true << 4 << false;
    // The screen worked out once: later outliers add crosses to a trace kept as it is.
    QTest::newRow("circle with outliers, screened once") << "outliers once" << 11 << true << 1 << false;
    // The store emptied and filled again with other points; "refilled": past the
    // count of the first run before the next frame.
    QTest::newRow("store emptied") << "emptied" << 13 << false << 1 << false;
    QTest::newRow("store refilled") << "refilled" << 13 << false << 1 << false;
    QTest::newRow("steady circle on the grid") << "circle" << 7 << false << 1 << true;
    QTest::newRow("circle with outliers on the grid") << "outliers" << 11 << true << 4 << true;
}

void TestCalibrationTrace::framesMatchAFreshTrace()
{
    QFETCH(QString, run);
    QFETCH(int, step);
    QFETCH(bool, screened);
    QFETCH(int, secondHalfRedrawings);
    QFETCH(bool, onGrid);

    Points p;
    if (run == "spiral") {
        for (int k = 0; k < 360; ++k) {
            const double a = 2 * std::numbers::pi * k / 90;
            p.add(std::cos(a) * (1 + k / 50.0), std::sin(a) * (1 + k / 50.0));
        }
    } else {
        addTurn(p, 180, 1.0);
        addTurn(p, 180, 1.0, 0.01);
    }
    if (run.startsWith("outliers")) {
        // Screened once, they keep their heights: each new cross at its own place on
        // the edge.
        for (int k = 20; k < p.size(); k += 37) {
            p.x[k] = 9.0f + float(k % 3);
            if (run == "outliers") p.y[k] = -7.0f;
        }
    }
    Points other;
    addTurn(other, 400, 0.3);

    const QSize size(449, 449);
    CalibrationTrace trace;
    if (onGrid) trace.setBackdrop(grid(size));
    calanalysis::Screen screen;
    quint64 generation = 1;
    bool sawOutliers = false;
    // Something drawn under the trace on every frame and moving from frame to frame, as
    // the fitted ellipse is: a ring whose centre and radius follow the count.
    const QRgb ringColour = CalibrationReport::overlayColour().rgb();
    auto ring = [&](int n) {
        QPolygon points;
        for (int k = 0; k <= 64; ++k) {
            const double a = 2 * std::numbers::pi * k / 64;
            const double r = 100 + n % 30;
            points << QPoint(int(224 + n % 20 + r * std::cos(a)), int(224 + r * std::sin(a)));
        }
        return points;
    };
    QImage shown;  // the screen: only what the trace says changed is painted on it
    auto check = [&](const Points& points, int n) {
        const bool screenNow = run == "outliers once" ? !screen.active && n >= 100 : (n % 50) < step;
        if (screened && screenNow) screen = calanalysis::screenPoints(points.x.constData(), points.y.constData(), n);
        trace.update(points.x.constData(), points.y.constData(), n, generation, screen, size);
        sawOutliers = sawOutliers || !trace.outliers().isEmpty();
        QImage& frame = trace.frame();
        calgraph::drawPolylineUnder(frame, ring(n), ringColour, trace.blank());
        trace.drewOver(calgraph::coveringBoxes(ring(n)));
        QImage expected = freshFrame(points, n, screen, size, onGrid);
        calgraph::drawPolylineUnder(expected, ring(n), ringColour, onGrid ? grid(size) : QImage());
        QVERIFY2(frame == expected, qPrintable(QStringLiteral("%1 points").arg(n)));
        if (shown.isNull()) shown = QImage(size, frame.format());
        QPainter screenPainter(&shown);
        screenPainter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : trace.takeChanged()) screenPainter.drawImage(r.topLeft(), frame, r);
        screenPainter.end();
        QVERIFY2(shown == frame, qPrintable(QStringLiteral("the screen at %1 points").arg(n)));
    };
    qint64 firstHalfRedrawings = -1;
    int secondHalfFrames = 0;
    for (int n = 2; n <= p.size(); n += step) {
        if (n > p.size() / 2 && firstHalfRedrawings < 0) firstHalfRedrawings = trace.redrawings();
        secondHalfFrames += firstHalfRedrawings >= 0;
        check(p, n);
        if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(sawOutliers, run.startsWith("outliers"));
    const qint64 late = trace.redrawings() - firstHalfRedrawings;
    const QString seen = QStringLiteral("%1 redrawings in the last %2 frames").arg(late).arg(secondHalfFrames);
    if (secondHalfRedrawings < 0)
        QVERIFY2(late >= secondHalfFrames / 2, qPrintable(seen));
    else
        QVERIFY2(late <= secondHalfRedrawings, qPrintable(seen));
    if (run == "emptied" || run == "refilled") {
        int last = 0;
        ++generation;
        for (int n = run == "refilled" ? p.size() + 3 : 2; n <= other.size(); n += step) {
            check(other, last = n);
            if (QTest::currentTestFailed()) return;
        }
        // Only the second run's points are on the picture: a trace of the first run
        // kept would show a ring far wider than this one.
        CalibrationTrace onlyOther;
        onlyOther.update(other.x.constData(), other.y.constData(), last, 1, {}, size);
        QCOMPARE(bluePixels(trace.frame()), bluePixels(onlyOther.frame()));
    }
    // The frame's image is the same from frame to frame: none is made per frame.
    const uchar* before = trace.frame().constBits();
    trace.update(p.x.constData(), p.y.constData(), p.size(), generation, screen, size);
    trace.frame();
    QCOMPARE(trace.frame().constBits(), before);

    // A new size draws the whole trace for it (on the grid, once its backdrop fits).
    const QSize smaller(301, 301);
    if (onGrid) trace.setBackdrop(grid(smaller));
    trace.update(p.x.constData(), p.y.constData(), p.size(), generation, screen, smaller);
    QCOMPARE(trace.frame(), freshFrame(p, p.size(), screen, smaller, onGrid));
    if (onGrid) {
        // Every pixel is the grid's or a line's: nothing transparent shows through.
        const QImage& frame = trace.frame();
        const QImage backdrop = grid(smaller);
        int others = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb pixel = frame.pixel(x, y);
                others += pixel != backdrop.pixel(x, y) && pixel != CalibrationTrace::traceColour() &&
                          pixel != CalibrationReport::outlierColour().rgb();
            }
        QCOMPARE(others, 0);
    }
}

// The fitted ellipse goes under the line: where they cross the line's pixel stays,
// elsewhere the ellipse is drawn, over the grid's lines too.
void TestCalibrationTrace::overlayDrawnUnderTheTrace_data()
{
    QTest::addColumn<bool>("onGrid");
    QTest::newRow("transparent") << false;
    QTest::newRow("on the grid") << true;
}

void TestCalibrationTrace::overlayDrawnUnderTheTrace()
{
    QFETCH(bool, onGrid);
    const QImage blank = onGrid ? grid(QSize(40, 40)) : QImage();
    QImage image = onGrid ? blank.copy() : QImage(40, 40, QImage::Format_ARGB32_Premultiplied);
    if (!onGrid) image.fill(Qt::transparent);
    const QRgb line = qRgb(0, 0, 255), under = qRgb(230, 100, 0);
    calgraph::drawPolyline(image, QPolygon({QPoint(0, 10), QPoint(39, 10)}), line);
    calgraph::drawPolylineUnder(image, QPolygon({QPoint(10, 0), QPoint(10, 39)}), under, blank);
    QCOMPARE(image.pixel(10, 10), line);
    QCOMPARE(image.pixel(10, 9), under);
    QCOMPARE(image.pixel(10, 32), under);  // on a grid line
    QCOMPARE(image.pixel(9, 10), line);
    calgraph::drawPolyline(image, QPolygon({QPoint(10, 0), QPoint(10, 39)}), under);
    QCOMPARE(image.pixel(10, 10), under);
}

QTEST_APPLESS_MAIN(TestCalibrationTrace)
#include "test_calibrationtrace.moc"
