// A scroll bar whose groove is copied from a remembered picture must look exactly as
// the base style draws it: the same pixels for every size, orientation, value, state,
// palette, position and pixel ratio, one look after another through the same style
// (so a picture remembered for one look and reused for another shows).
#include <QtTest>

#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <memory>

#include "ui/cachedgroovestyle.h"

namespace {
struct BarLook {
    const char* name;
    QSize size;
    Qt::Orientation orientation;
    int maximum;
    int value;
    QPoint at;  // where in the picture the bar is drawn (by moving the painter, as widgets are)
    QStyle::State state;
    QStyle::SubControls active;
    QPalette::ColorGroup group;
    qreal ratio;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool altered = false;  // a palette of other colours
};

const QStyle::State kEnabled = QStyle::State_Enabled;

QStyleOptionSlider optionFor(const BarLook& look)
{
    QStyleOptionSlider option;
    option.rect = QRect(QPoint(), look.size);
    option.orientation = look.orientation;
    option.state = look.state | (look.orientation == Qt::Horizontal ? QStyle::State_Horizontal : QStyle::State_None);
    option.direction = look.direction;
    option.palette = QApplication::palette();
    if (look.altered) {
        option.palette.setColor(QPalette::Button, QColor(120, 160, 200));
        option.palette.setColor(QPalette::Window, QColor(40, 60, 30));
    }
    option.palette.setCurrentColorGroup(look.group);
    option.minimum = 0;
    option.maximum = look.maximum;
    option.sliderPosition = option.sliderValue = look.value;
    option.singleStep = 1;
    option.pageStep = 20;
    option.subControls = QStyle::SC_All;
    option.activeSubControls = look.active;
    return option;
}

QImage drawn(const QStyle& style, const BarLook& look)
{
    const QSize pixels = (QSize(look.at.x(), look.at.y()) + look.size + QSize(6, 6)) * look.ratio;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.ratio);
    image.fill(QColor(250, 20, 90));
    QPainter painter(&image);
    painter.translate(look.at);
    const QStyleOptionSlider option = optionFor(look);
    style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter);
    return image;
}

QList<BarLook> looks()
{
    using S = QStyle;
    const S::SubControls none = S::SC_None;
    return {
        {"table bar", {14, 404}, Qt::Vertical, 300, 300, {}, kEnabled, none, QPalette::Active, 1},
        {"same, moved slider", {14, 404}, Qt::Vertical, 300, 120, {}, kEnabled, none, QPalette::Active, 1},
        {"taller", {14, 480}, Qt::Vertical, 300, 300, {}, kEnabled, none, QPalette::Active, 1},
        {"shorter", {14, 120}, Qt::Vertical, 40, 10, {}, kEnabled, none, QPalette::Active, 1},
        {"wider", {17, 120}, Qt::Vertical, 40, 10, {}, kEnabled, none, QPalette::Active, 1},
        {"at the table's place", {14, 404}, Qt::Vertical, 300, 300, {865, 150}, kEnabled, none, QPalette::Active, 1},
        {"odd place", {14, 404}, Qt::Vertical, 5000, 17, {3, 7}, kEnabled, none, QPalette::Active, 1},
        {"no range", {14, 404}, Qt::Vertical, 0, 0, {}, kEnabled, none, QPalette::Active, 1},
        {"disabled", {14, 404}, Qt::Vertical, 300, 30, {}, S::State_None, none, QPalette::Disabled, 1},
        {"inactive window", {14, 404}, Qt::Vertical, 300, 30, {}, kEnabled, none, QPalette::Inactive, 1},
        {"other colours", {14, 404}, Qt::Vertical, 300, 30, {}, kEnabled, none, QPalette::Active, 1,
         Qt::LeftToRight, true},
        {"hovered slider", {14, 404}, Qt::Vertical, 300, 30, {}, kEnabled | S::State_MouseOver, S::SC_ScrollBarSlider,
         QPalette::Active, 1},
        {"pressed slider", {14, 404}, Qt::Vertical, 300, 30, {}, kEnabled | S::State_Sunken, S::SC_ScrollBarSlider,
         QPalette::Active, 1},
        {"pressed down arrow", {14, 404}, Qt::Vertical, 300, 30, {}, kEnabled | S::State_Sunken, S::SC_ScrollBarAddLine,
         QPalette::Active, 1},
        {"hovered up arrow", {14, 404}, Qt::Vertical, 300, 30, {}, kEnabled | S::State_MouseOver, S::SC_ScrollBarSubLine,
         QPalette::Active, 1},
        {"horizontal", {404, 14}, Qt::Horizontal, 300, 30, {}, kEnabled, none, QPalette::Active, 1},
        {"horizontal, right to left", {404, 14}, Qt::Horizontal, 300, 30, {}, kEnabled, none, QPalette::Active, 1,
         Qt::RightToLeft},
        {"twice the pixels", {14, 404}, Qt::Vertical, 300, 30, {}, kEnabled, none, QPalette::Active, 2},
        {"twice the pixels, moved", {14, 404}, Qt::Vertical, 300, 30, {5, 9}, kEnabled, none, QPalette::Active, 2},
        {"back to the table bar", {14, 404}, Qt::Vertical, 300, 300, {}, kEnabled, none, QPalette::Active, 1},
    };
}
}  // namespace

class TestCachedGrooveStyle : public QObject {
    Q_OBJECT
private slots:
    void drawsAsTheBaseStyle();
    void barsLookAsTheBaseStyles();
};

void TestCachedGrooveStyle::drawsAsTheBaseStyle()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    CachedGrooveStyle cached(QStyleFactory::create(QStringLiteral("Fusion")));
    // Each look twice: drawn fresh and from the picture remembered for it.
    for (int round = 0; round < 2; ++round) {
        for (const BarLook& look : looks()) {
            const QImage expected = drawn(*fusion, look);
            const QImage actual = drawn(cached, look);
            if (actual != expected) QFAIL(qPrintable(QStringLiteral("%1 (round %2)").arg(look.name).arg(round)));
        }
    }
}

// Real bars through their paint events, laid over a window background.
void TestCachedGrooveStyle::barsLookAsTheBaseStyles()
{
    struct Case {
        QSize size;
        int maximum, value;
        bool enabled;
        QPoint at;
    };
    const Case cases[] = {{{14, 404}, 300, 300, true, {}},  {{14, 404}, 300, 0, true, {865, 150}},
                          {{14, 200}, 20, 7, true, {1, 1}}, {{14, 404}, 300, 150, false, {}},
                          {{14, 404}, 0, 0, true, {}},      {{16, 90}, 9, 9, true, {}}};
    CachedGrooveStyle* cached = new CachedGrooveStyle(QStyleFactory::create(QApplication::style()->name()));
    QScrollBar plain(Qt::Vertical), copied(Qt::Vertical);
    cached->setParent(&copied);
    copied.setStyle(cached);
    for (const Case& c : cases) {
        QImage images[2];
        QScrollBar* bars[2] = {&plain, &copied};
        for (int i = 0; i < 2; ++i) {
            bars[i]->resize(c.size);
            bars[i]->setRange(0, c.maximum);
            bars[i]->setValue(c.value);
            bars[i]->setEnabled(c.enabled);
            images[i] = QImage(c.size + QSize(c.at.x(), c.at.y()), QImage::Format_RGB32);
            images[i].fill(Qt::white);
            bars[i]->render(&images[i], c.at);
        }
        QVERIFY(images[1] == images[0]);
    }
}

QTEST_MAIN(TestCachedGrooveStyle)
#include "test_cachedgroovestyle.moc"
