#include "glyphpictures.h"

#include <QPainter>
#include <cmath>

bool GlyphPictures::draw(QPainter& painter, QPointF origin, const QGlyphRun& run, const QColor& colour)
{
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate || device.dx() != std::floor(device.dx()) ||
        device.dy() != std::floor(device.dy()) || painter.device()->devicePixelRatio() != 1)
        return false;
    if (run.rawFont() != mFont || colour != mColour) {
        mFont = run.rawFont();
        mColour = colour;
        mPictures.clear();
    }
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        // Where the glyph's origin falls, in the outline filler's own steps.
        const QPointF at = origin + positions[i];
        // Halves go up, as QFixed::fromReal takes them.
        const qint64 stepsX = qint64(std::floor(at.x() * kSteps + 0.5));
        const qint64 stepsY = qint64(std::floor(at.y() * kSteps + 0.5));
        const qint64 pixelX = stepsX >= 0 ? stepsX / kSteps : -((-stepsX + kSteps - 1) / kSteps);
        const qint64 pixelY = stepsY >= 0 ? stepsY / kSteps : -((-stepsY + kSteps - 1) / kSteps);
        const Picture& p = picture(glyphs[i], int(stepsX - pixelX * kSteps), int(stepsY - pixelY * kSteps));
        if (!p.image.isNull()) painter.drawImage(QPoint(int(pixelX), int(pixelY)) + p.offset, p.image);
    }
    return true;
}

const GlyphPictures::Picture& GlyphPictures::picture(quint32 glyph, int fractionX, int fractionY)
{
    const quint64 key = (quint64(glyph) << 32) | (quint64(fractionX) << 16) | quint64(fractionY);
    if (auto known = mPictures.constFind(key); known != mPictures.constEnd()) return *known;
    if (mPictures.size() >= kMostKept) mPictures.clear();
    ++mMade;
    const QPointF fraction(qreal(fractionX) / kSteps, qreal(fractionY) / kSteps);
    // The glyph's box with room to spare: the outline filled on the screen is hinted
    // and can reach a few pixels past the font's box and the plain outline's.
    const QRectF box = mFont.boundingRect(glyph).united(mFont.pathForGlyph(glyph).boundingRect()).translated(fraction);
    const int spare = 2 + int(mFont.pixelSize() / 16);
    const QRect pixels(QPoint(int(std::floor(box.left())) - spare, int(std::floor(box.top())) - spare),
                       QPoint(int(std::ceil(box.right())) + spare, int(std::ceil(box.bottom())) + spare));
    Picture p;
    if (!box.isEmpty()) {
        p.image = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        p.image.fill(Qt::transparent);
        p.offset = pixels.topLeft();
        QGlyphRun one;
        one.setRawFont(mFont);
        one.setGlyphIndexes({glyph});
        one.setPositions({-QPointF(pixels.topLeft())});
        // The fraction as the painter's shift: a glyph's own position is rounded to
        // the font's 64ths, a text's place in its widget is not.
        QPainter painter(&p.image);
        painter.translate(fraction);
        painter.setPen(mColour);
        painter.drawGlyphRun(QPointF(0, 0), one);
    }
    return *mPictures.insert(key, p);
}
