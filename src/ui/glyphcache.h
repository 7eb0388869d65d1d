#pragma once
// The glyphs of one font's characters, each shaped once. A table that repaints
// hundreds of short numeric cells a second spends most of its time shaping the same
// dozen characters again; texts made only of characters that shape alone the same
// as next to each other can be placed from the remembered glyphs instead.
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QStringView>
#include <memory>

class GlyphCache {
public:
    explicit GlyphCache(const QFont& font);

    // Keeps `cache` for the font in hand: made anew when there is none or it is of
    // another font. True when made anew (what was kept for the old font is stale).
    static bool keepFor(std::unique_ptr<GlyphCache>& cache, const QFont& font);

    const QFont& font() const { return mFont; }

    // The text as one run of glyphs from x 0 on the baseline of a line whose top is at
    // y 0, with its advance, exactly as a QTextLayout of the text in the font places
    // them; false when that is not certain: a character that another font draws, that
    // is not laid out left to right on its own, a pair of characters that shapes
    // otherwise together (kerning, ligatures), an empty text.
    bool layOut(QStringView text, QGlyphRun* run, qreal* advance);

    // The height of a line as QTextLayout::boundingRect gives it for such a text.
    int lineHeight() const { return mLineHeight; }
    // The same unrounded: the line's ascent and descent.
    qreal exactLineHeight() const { return mExactLineHeight; }

private:
    struct Glyph {
        bool usable = false;
        quint32 index = 0;
        qreal advance = 0;
    };
    const Glyph& glyph(char16_t c);
    bool pairUsable(char16_t first, char16_t second);

    QFont mFont;
    QRawFont mPrimary;  // the font's own face, not a fallback
    qreal mBaseline = 0;
    int mLineHeight = 0;
    qreal mExactLineHeight = 0;
    QHash<char16_t, Glyph> mGlyphs;
    QHash<quint32, bool> mPairs;
    QList<quint32> mIndexes;      // reused for every text
    QList<QPointF> mPositions;
};
