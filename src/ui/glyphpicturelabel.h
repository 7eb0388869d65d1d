#pragma once
// A label for a big reading that changes ten times a second: one line of plain text
// drawn from pictures of its glyphs made once (GlyphPictures), placed where QLabel
// would draw it. Anything else a label can show, and text whose glyphs cannot be
// placed that way for certain (GlyphCache), QLabel draws itself.
#include <QLabel>
#include <memory>

#include "glyphcache.h"
#include "glyphpictures.h"

class GlyphPictureLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Whether the last paint drew the text from the pictures, and how many have been made.
    bool paintedFromPictures() const { return mFromPictures; }
    int picturesMade() const { return mPictures.made(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool plainOneLine() const;
    bool paintFromPictures();

    std::unique_ptr<GlyphCache> mGlyphs;
    GlyphPictures mPictures;
    bool mFromPictures = false;
};
