#include "textwidths.h"

#include <QGlyphRun>

#include "glyphcache.h"

TextWidths::TextWidths() = default;
TextWidths::~TextWidths() = default;

int TextWidths::advance(const QFont& font, const QString& text)
{
    if (GlyphCache::keepFor(mGlyphs, font)) {
        mMetrics = QFontMetrics(font);
        mWidths.clear();
    }
    if (const auto known = mWidths.constFind(text); known != mWidths.cend()) return *known;
    if (mWidths.size() >= kMostRemembered) mWidths.clear();
    // QFontMetrics rounds the laid out line's advance, halves up.
    QGlyphRun run;
    qreal advance = 0;
    const int width = mGlyphs->layOut(text, &run, &advance) ? qRound(advance) : mMetrics.horizontalAdvance(text);
    mWidths.insert(text, width);
    return width;
}
