// The painted panel behind the large heading, with and without "Contrast", and the
// value label's font.
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <limits>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>

#include "fixedclock.h"
#include "link/portlist.h"
#include "scriptedprompter.h"
#include "ui/controls.h"
#include "windowparts.h"

namespace {
struct Fixture {
    Fixture()
    {
        env.ports = &ports;
        env.prompter = &prompter;
        env.clock = &clock;
        env.preferencesFolder = folder.path();
        window = std::make_unique<WdwMain>(env);
    }
    QTemporaryDir folder;
    PortList ports;
    ScriptedPrompter prompter;
    FixedClock clock;
    WdwMainEnvironment env;
    std::unique_ptr<WdwMain> window;
};

bool near(QRgb a, const QColor& b, int tolerance = 2)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

QString rgb(QRgb c) { return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }
}  // namespace

class TestCurrentReading : public QObject {
    Q_OBJECT
private slots:
    void panel_data();
    void panel();
    void valueFont();
    void unshowableReading_data();
    void unshowableReading();
};

void TestCurrentReading::panel_data()
{
    QTest::addColumn<bool>("contrast");
    QTest::newRow("contrast") << true;
    QTest::newRow("window colour") << false;
}

void TestCurrentReading::panel()
{
    QFETCH(bool, contrast);
    Fixture f;
    WdwMain& w = *f.window;
    w.testTab()->CheckContrast->setChecked(contrast);
    QCOMPARE(w.testTab()->CanvasReadingBackground->size(), QSize(378, 221));

    // The panel as the Test tab shows it, the two labels on it included.
    w.TabMain->setCurrentIndex(3);
    const QImage image = w.testTab()->CanvasReadingBackground->grab().toImage();
    QCOMPARE(image.size(), QSize(378, 221));

    const QColor window = w.testTab()->WindowBackgroundColour();
    QVERIFY(window.isValid());
    const QColor grey(180, 180, 180), black(0, 0, 0);
    // Frame: the outermost and the fifth ring of pixels on every side.
    const QList<QPoint> frame{{0, 0}, {4, 4}, {377, 0}, {373, 4}, {0, 220}, {4, 216},
                              {377, 220}, {373, 216}, {188, 0}, {188, 4}, {0, 110}, {4, 110},
                              {377, 110}, {373, 110}, {188, 220}, {188, 216}};
    // Inside the frame, away from the texts.
    const QList<QPoint> inside{{5, 5}, {372, 5}, {5, 215}, {372, 215}, {20, 110}, {360, 110},
                               {188, 8}, {188, 212}};
    for (const QPoint& p : frame)
        QVERIFY2(near(image.pixel(p), contrast ? grey : window),
                 qPrintable(QStringLiteral("frame at %1,%2 is %3").arg(p.x()).arg(p.y()).arg(rgb(image.pixel(p)))));
    for (const QPoint& p : inside)
        QVERIFY2(near(image.pixel(p), contrast ? black : window),
                 qPrintable(QStringLiteral("inside at %1,%2 is %3").arg(p.x()).arg(p.y()).arg(rgb(image.pixel(p)))));

    // The texts: yellow over the black panel, black over the window colour.
    int yellow = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 60) ++yellow;
            if (qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40) ++dark;
        }
    if (contrast) {
        QVERIFY2(yellow > 500, qPrintable(QString::number(yellow)));
    } else {
        QCOMPARE(yellow, 0);
        QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
    }

    // The panel paints every pixel of itself (the window skips what lies behind it):
    // drawn on its own over magenta, none of the magenta is left.
    QPixmap own(w.testTab()->CanvasReadingBackground->size());
    own.fill(Qt::magenta);
    w.testTab()->CanvasReadingBackground->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage alone = own.toImage();
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            if (alone.pixel(x, y) == QColor(Qt::magenta).rgb())
                QFAIL(qPrintable(QStringLiteral("unpainted at %1,%2").arg(x).arg(y)));
}

void TestCurrentReading::valueFont()
{
    // "System" is asked for first; the laid-out size and weight stay, and the widest
    // reading of the usual range fits the label.
    Fixture f;
    const QLabel* value = f.window->testTab()->StaticReadingHeadingValue;
    const QFont font = value->font();
    QVERIFY(!font.families().isEmpty());
    QCOMPARE(font.families().first(), QStringLiteral("System"));
    QCOMPARE(font.pixelSize(), 80);
    QVERIFY(font.bold());
    const QFontMetrics metrics(font);
    for (const QString& text : {QStringLiteral("000.0"), QStringLiteral("360.0"), QStringLiteral("6400")})
        QVERIFY2(metrics.horizontalAdvance(text) <= value->width(),
                 qPrintable(QStringLiteral("%1 needs %2 px").arg(text).arg(metrics.horizontalAdvance(text))));
}

// What the big digits show for readings from a noisy line: the usual digits wherever
// they fit the display, and an unmistakable mark for no number or one too wide.
void TestCurrentReading::unshowableReading_data()
{
    QTest::addColumn<float>("heading");
    QTest::addColumn<bool>("mils");
    QTest::addColumn<QString>("text");
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("a heading") << 359.94f << false << "359.9";
    QTest::newRow("a heading in mils") << 6399.6f << true << "6400";
    QTest::newRow("no heading") << -1.0f << false << "-1.0";
    QTest::newRow("four integer digits") << 1234.5f << false << "---.-";
    QTest::newRow("too many digits") << 99999999999.0f << false << "---.-";
    QTest::newRow("too many digits, mils") << 99999999999.0f << true << "----";
    QTest::newRow("too many negative digits") << -9999999.0f << false << "---.-";
    QTest::newRow("infinite") << inf << false << "---.-";
    QTest::newRow("minus infinite") << -inf << false << "---.-";
    QTest::newRow("not a number, mils") << std::numeric_limits<float>::quiet_NaN() << true << "----";
}

void TestCurrentReading::unshowableReading()
{
    QFETCH(float, heading);
    QFETCH(bool, mils);
    QFETCH(QString, text);
    Fixture f;
    WdwMain& w = *f.window;
    (mils ? w.configurationTab()->RadioCompassMils : w.configurationTab()->RadioCompassDegrees)->setChecked(true);
    w.testTab()->mHeading = heading;
    w.testTab()->UpdateCurrentReading();
    QTRY_COMPARE(w.testTab()->StaticReadingHeadingValue->text(), text);
    // Whatever it shows fits: nothing is cut off.
    QVERIFY(QFontMetrics(w.testTab()->StaticReadingHeadingValue->font()).horizontalAdvance(text) <=
            w.testTab()->StaticReadingHeadingValue->width());
}

QTEST_MAIN(TestCurrentReading)
#include "test_currentreading.moc"
