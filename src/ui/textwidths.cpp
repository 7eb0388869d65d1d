#include "textwidths.h"

int TextWidths::advance(const QFont& font, const QString& text)
{
    if (!mFontKnown || font != mFont) {
        mFont = font;
        mMetrics = QFontMetrics(font);
        mFontKnown = true;
        mWidths.clear();
    }
    if (const auto known = mWidths.constFind(text); known != mWidths.cend()) return *known;
    if (mWidths.size() >= kMostRemembered) mWidths.clear();
    const int width = mMetrics.horizontalAdvance(text);
    mWidths.insert(text, width);
    return width;
}
