#include "glyphpicturelabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

void GlyphPictureLabel::paintEvent(QPaintEvent* event)
{
    mFromPictures = plainOneLine() && paintFromPictures();
    if (!mFromPictures) QLabel::paintEvent(event);
}

bool GlyphPictureLabel::plainOneLine() const
{
    // What QLabel draws as one plain text in its contents, no frame, margin or indent
    // moving it and no style's greying of a disabled text.
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    const Qt::TextInteractionFlags selectable =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    return plain && !wordWrap() && pixmap().isNull() && !movie() && picture().isNull() && !buddy() &&
           !(textInteractionFlags() & selectable) && frameWidth() == 0 && margin() == 0 && indent() <= 0 &&
           isEnabled() && !text().isEmpty();
}

bool GlyphPictureLabel::paintFromPictures()
{
    GlyphCache::keepFor(mGlyphs, font());
    QGlyphRun run;
    qreal advance = 0;
    if (!mGlyphs->layOut(text(), &run, &advance)) return false;
    QStyleOption option;
    option.initFrom(this);
    const QBrush brush = option.palette.brush(foregroundRole());
    if (brush.style() != Qt::SolidPattern) return false;
    // As QLabel hands its contents to the style, and the style to QPainter::drawText:
    // the line placed in the rectangle by its advance and its unrounded height. The
    // glyphs are all left to right (GlyphCache), so the alignment is as given.
    const QRectF area = contentsRect();
    const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
    const qreal height = mGlyphs->exactLineHeight();
    qreal x = 0, y = 0;
    if (align & Qt::AlignRight)
        x = area.width() - advance;
    else if (align & Qt::AlignHCenter)
        x = (area.width() - advance) / 2;
    if (align & Qt::AlignBottom)
        y = area.height() - height;
    else if (align & Qt::AlignVCenter)
        y = (area.height() - height) / 2;
    QPainter painter(this);
    return mPictures.draw(painter, area.topLeft() + QPointF(x, y), run, brush.color());
}
