#pragma once
// The widths of short texts in one font, remembered: a heading at the line's full rate
// is measured some two hundred times a second, and shaping each anew costs more than
// everything else done with it. A text not met before is summed from its glyphs where
// they are placed one after the other (GlyphCache), shaped otherwise. A change of font
// forgets them all.
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <memory>

class GlyphCache;

class TextWidths {
public:
    TextWidths();
    ~TextWidths();

    // The advance of the text in the font, as QFontMetrics::horizontalAdvance gives it.
    int advance(const QFont& font, const QString& text);

private:
    static constexpr qsizetype kMostRemembered = 8192;  // every heading in tenths, twice over
    QFontMetrics mMetrics{QFont()};
    QHash<QString, int> mWidths;
    std::unique_ptr<GlyphCache> mGlyphs;
};
