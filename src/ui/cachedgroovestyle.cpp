#include "cachedgroovestyle.h"

#include <QStyleOptionSlider>
#include <cmath>

namespace {
bool whole(qreal value)
{
    return value == std::floor(value);
}
}  // namespace

void CachedGrooveStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarGroove) || !painter ||
        !copiesExactly(*bar, *painter, widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->drawPixmap(0, 0, grooveFor(*bar, *painter, widget));
    QStyleOptionSlider rest = *bar;
    rest.subControls &= ~SC_ScrollBarGroove;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

bool CachedGrooveStyle::copiesExactly(const QStyleOptionSlider& bar, const QPainter& painter,
                                      const QWidget* widget) const
{
    // The groove is filled edge to edge with the button colour, so an opaque one makes
    // an opaque picture that covers what the base style would have covered. The copy
    // lands on the same device pixels when the painter only moves by whole pixels
    // (at a device pixel ratio of two, moved, it did not come out the same). Fusion
    // draws part of the groove's edge as if the bar were at the corner, as scroll bars
    // paint themselves; a bar elsewhere would have it outside the picture.
    const QTransform transform = painter.deviceTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 0;
    return !bar.rect.isEmpty() && bar.rect.topLeft() == QPoint(0, 0) && bar.palette.button().color().alpha() == 255 && ratio == 1 &&
           transform.type() <= QTransform::TxTranslate && whole(transform.dx()) && whole(transform.dy()) && painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           !baseStyle()->styleHint(SH_ScrollBar_Transient, &bar, widget);
}

CachedGrooveStyle::GrooveLook CachedGrooveStyle::lookOf(const QStyleOptionSlider& bar, const QPainter& painter,
                                                        const QWidget* widget) const
{
    GrooveLook look;
    look.rect = bar.rect;
    look.groove = subControlRect(CC_ScrollBar, &bar, SC_ScrollBarGroove, widget);
    look.orientation = bar.orientation;
    look.direction = bar.direction;
    look.palette = bar.palette.cacheKey();
    look.colorGroup = bar.palette.currentColorGroup();
    look.state = bar.state;
    look.devicePixelRatio = painter.device()->devicePixelRatio();
    look.renderHints = painter.renderHints();
    look.brushOrigin = painter.brushOrigin();
    return look;
}

const QPixmap& CachedGrooveStyle::grooveFor(const QStyleOptionSlider& bar, const QPainter& painter,
                                            const QWidget* widget) const
{
    const GrooveLook look = lookOf(bar, painter, widget);
    if (!mGroove.isNull() && look == mLook) return mGroove;
    QPixmap groove(look.rect.size() * look.devicePixelRatio);
    groove.setDevicePixelRatio(look.devicePixelRatio);
    groove.fill(bar.palette.button().color());  // opaque, so the copy stays a plain one
    QStyleOptionSlider alone = bar;
    alone.subControls = SC_ScrollBarGroove;
    QPainter groovePainter(&groove);
    groovePainter.setRenderHints(look.renderHints);
    groovePainter.setBrushOrigin(look.brushOrigin);
    QProxyStyle::drawComplexControl(CC_ScrollBar, &alone, &groovePainter, widget);
    groovePainter.end();
    mGroove = groove;
    mLook = look;
    return mGroove;
}
