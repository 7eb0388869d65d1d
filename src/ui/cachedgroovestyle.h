#pragma once
// A scroll bar style that copies the bar's groove from a picture drawn once and lets
// the base style draw the rest (slider, arrow buttons) over it. Fusion fills the
// groove with a gradient; Qt's raster engine splits a fill taller than about 96 pixel
// rows among the global thread pool's threads, so a tall bar whose slider moves with
// every batch of new rows woke those threads for each repaint. An opaque picture
// copied at whole-pixel positions is a plain copy of pixels instead. Where the copy
// could differ from the base style's own groove (a translucent palette, a scaled or
// rotated painter, a transient bar) the base style draws it all.
//
// Meant for one bar: it keeps the picture of the last look it drew.
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>

class QStyleOptionSlider;

class CachedGrooveStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    // Everything the groove's pixels depend on.
    struct GrooveLook {
        QRect rect;
        QRect groove;
        Qt::Orientation orientation = Qt::Vertical;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qint64 palette = 0;
        QPalette::ColorGroup colorGroup = QPalette::Active;
        State state;
        qreal devicePixelRatio = 0;
        QPainter::RenderHints renderHints;
        QPointF brushOrigin;
        bool operator==(const GrooveLook&) const = default;
    };

    bool copiesExactly(const QStyleOptionSlider& bar, const QPainter& painter, const QWidget* widget) const;
    GrooveLook lookOf(const QStyleOptionSlider& bar, const QPainter& painter, const QWidget* widget) const;
    const QPixmap& grooveFor(const QStyleOptionSlider& bar, const QPainter& painter, const QWidget* widget) const;

    mutable GrooveLook mLook;
    mutable QPixmap mGroove;
};
