#pragma once
// Paints an item view's cells as QStyledItemDelegate does, pixel for pixel, but draws
// short one-line texts from glyphs shaped once per character (GlyphCache) instead of
// laying each text out anew on every paint. Any text the cache cannot place exactly,
// or that does not fit its cell, is painted by QStyledItemDelegate itself.
#include <QStyledItemDelegate>
#include <memory>

#include "glyphcache.h"

class GlyphCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~GlyphCellDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // As QStyledItemDelegate's, remembered for the last few texts: a view whose rows
    // are all as high as the first asks for the first row's size at every layout,
    // once a batch of new rows, and the style shapes its texts for each answer.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Cells painted from remembered glyphs, and by QStyledItemDelegate (tests, benchmarks).
    qint64 fastCells() const { return mFastCells; }
    qint64 styledCells() const { return mStyledCells; }

private:
    bool paintFast(QPainter* painter, QStyleOptionViewItem& option) const;

    // The text's rectangle within a cell as the style gives it, by cell size and state:
    // asking the style lays the cell out, for every cell of every paint.
    QRect textRectIn(const QStyleOptionViewItem& option, QStyle* style) const;

    mutable std::unique_ptr<GlyphCache> mGlyphs;
    struct TextRect {
        QSize cell;
        int state = 0;
        int features = 0;
        QRect inCell;  // relative to the cell's top left
    };
    mutable QList<TextRect> mTextRects;
    struct Size {
        QString text;
        QFont font;
        const QStyle* style = nullptr;
        int features = 0;
        int alignment = 0;
        int direction = 0;
        QSize decoration;
        QSize hint;
    };
    mutable QList<Size> mSizes;  // the latest last
    mutable QGlyphRun mRun;
    mutable qint64 mFastCells = 0;
    mutable qint64 mStyledCells = 0;
};
