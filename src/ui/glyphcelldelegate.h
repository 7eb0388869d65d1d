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

    // Cells painted from remembered glyphs, and by QStyledItemDelegate (tests, benchmarks).
    qint64 fastCells() const { return mFastCells; }
    qint64 styledCells() const { return mStyledCells; }

private:
    bool paintFast(QPainter* painter, QStyleOptionViewItem& option) const;

    mutable std::unique_ptr<GlyphCache> mGlyphs;
    mutable QGlyphRun mRun;
    mutable qint64 mFastCells = 0;
    mutable qint64 mStyledCells = 0;
};
