/*
 * Shapes each character of one font once, so that single-line, left-to-right texts can be placed
 * without a QTextLayout. glyph shapes a character on its own and accepts it only if the primary
 * face draws it as one glyph at x 0, with the line metrics fixed by the first accepted character.
 * pairUsable checks that two neighbours shape together exactly as their separate advances add up.
 * layOut relies on both and places each glyph at the running sum of the advances. Results for
 * characters and pairs are kept, refusals included.
 */
#include "glyphcache.h"

#include <QTextLayout>
#include <QTextOption>

namespace {

// Laid out as an item view's style lays out a cell's text: one line, no wrapping.
QList<QGlyphRun> shape(const QString& text, const QFont& font, qreal* width, int* height, qreal* lineHeight = nullptr)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return {};
    }
    // Wide enough that width never ends the line: 1 << 20 is 1,048,576 pixels.
    line.setLineWidth(1 << 20);
    line.setPosition(QPointF(0, 0));
    // A valid second line means the first did not take all the text, for example after a line
    // break, so the text is refused.
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine) return {};
    if (width) *width = line.naturalTextWidth();
    if (height) *height = layout.boundingRect().size().toSize().height();
    // Unrounded: QTextLine::height rounds up, the text's own placing does not.
    if (lineHeight) *lineHeight = line.ascent() + line.descent();
    return layout.glyphRuns();
}

// Characters that a left-to-right line shows in their own order, each on its own.
bool plainCharacter(QChar c)
{
    // Spaces, controls, combining marks and surrogate halves are refused, because none of them
    // stands alone as a glyph of its own.
    if (c.isSurrogate() || c.isSpace() || c.category() == QChar::Other_Control || c.isMark()) return false;
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}
}  // namespace

GlyphCache::GlyphCache(const QFont& font) : mFont(font), mPrimary(QRawFont::fromFont(font)) {}

bool GlyphCache::keepFor(std::unique_ptr<GlyphCache>& cache, const QFont& font)
{
    if (cache && cache->font() == font) return false;
    cache = std::make_unique<GlyphCache>(font);
    return true;
}

const GlyphCache::Glyph& GlyphCache::glyph(char16_t c)
{
    // Refusals are cached too, so each character is shaped at most once.
    auto known = mGlyphs.constFind(c);
    if (known != mGlyphs.constEnd()) return *known;
    Glyph g;
    if (plainCharacter(QChar(c))) {
        qreal width = 0;
        int height = 0;
        qreal lineHeight = 0;
        const QList<QGlyphRun> runs = shape(QString(QChar(c)), mFont, &width, &height, &lineHeight);
        // Exactly one glyph, drawn by the font's own face rather than a fallback.
        if (runs.size() == 1 && runs[0].glyphIndexes().size() == 1 && runs[0].rawFont() == mPrimary) {
            const qreal baseline = runs[0].positions()[0].y();
            // Every usable character must sit on the same line as the first one did.
            if (mLineHeight == 0) {
                mLineHeight = height;
                mExactLineHeight = lineHeight;
                mBaseline = baseline;
            }
            if (height == mLineHeight && lineHeight == mExactLineHeight && baseline == mBaseline && runs[0].positions()[0].x() == 0) {
                g.usable = true;
                g.index = runs[0].glyphIndexes()[0];
                g.advance = width;
            }
        }
    }
    return *mGlyphs.insert(c, g);
}

bool GlyphCache::pairUsable(char16_t first, char16_t second)
{
    // For example, 'a' (0x61) followed by 'b' (0x62) gives the key 0x00610062.
    const quint32 key = (quint32(first) << 16) | second;
    auto known = mPairs.constFind(key);
    if (known != mPairs.constEnd()) return *known;
    // Copies: looking a glyph up may add to the table.
    const Glyph a = glyph(first);
    const Glyph b = glyph(second);
    const QChar pair[] = {QChar(first), QChar(second)};
    qreal width = 0;
    const QList<QGlyphRun> runs = shape(QString(pair, 2), mFont, &width, nullptr);
    bool usable = false;
    if (runs.size() == 1 && runs[0].rawFont() == mPrimary) {
        const QList<quint32> indexes = runs[0].glyphIndexes();
        const QList<QPointF> positions = runs[0].positions();
        // Accepted only when the pair yields the same two glyphs on the shared baseline, with the
        // second starting at the first's advance and the widths adding up; kerning or a ligature
        // breaks one of these.
        usable = indexes.size() == 2 && indexes[0] == a.index && indexes[1] == b.index &&
                 positions[0] == QPointF(0, mBaseline) && positions[1] == QPointF(a.advance, mBaseline) &&
                 width == a.advance + b.advance;
    }
    mPairs.insert(key, usable);
    return usable;
}

bool GlyphCache::layOut(QStringView text, QGlyphRun* run, qreal* advance)
{
    if (text.isEmpty() || !mPrimary.isValid()) return false;
    mIndexes.resize(text.size());
    mPositions.resize(text.size());
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const Glyph g = glyph(c);
        if (!g.usable) return false;
        // Every neighbouring pair is checked, so "abc" checks ab and bc.
        if (i > 0 && !pairUsable(text[i - 1].unicode(), c)) return false;
        mIndexes[i] = g.index;
        mPositions[i] = QPointF(x, mBaseline);
        // Advances of 7.5 and 6 put the second glyph at x 7.5 and give a total advance of 13.5.
        x += g.advance;
    }
    // Reached only after every character has passed, so a refusal leaves *run and *advance
    // untouched.
    run->setRawFont(mPrimary);
    run->setGlyphIndexes(mIndexes);
    run->setPositions(mPositions);
    *advance = x;
    return true;
}
