#pragma once
// Pictures of a font's glyphs in one colour, each made once for where it falls between
// two pixels. Qt shapes a label's text at every paint, and keeps its own glyph
// pictures only for text smaller than 64 pixels: larger text is filled as an outline
// at every paint, hinting and all. A reading repainted ten times a second is copied
// from these pictures instead, pixel for pixel as Qt draws it.
#include <QColor>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRawFont>

class QPainter;

class GlyphPictures {
public:
    // Draws the run's glyphs with their positions taken from origin, in colour, where
    // the painter maps its coordinates onto whole device pixels by a shift alone (no
    // scaling, no fraction); false, and nothing drawn, where it does not.
    bool draw(QPainter& painter, QPointF origin, const QGlyphRun& run, const QColor& colour);

    // Pictures made since this object was made: each glyph, colour and place between
    // pixels once.
    int made() const { return mMade; }

private:
    struct Picture {
        QImage image;   // premultiplied, the glyph in the colour over nothing
        QPoint offset;  // of its top left from the pixel the glyph's origin falls in
    };
    const Picture& picture(quint32 glyph, int fractionX, int fractionY);

    static constexpr qsizetype kMostKept = 256;
    static constexpr int kSteps = 64;  // places between two pixels: a text is placed in 64ths
    QRawFont mFont;
    QColor mColour;
    QHash<quint64, Picture> mPictures;
    int mMade = 0;
};
