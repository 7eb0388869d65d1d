#include "glyphcelldelegate.h"

#include <QApplication>
#include <algorithm>
#include <QPainter>
#include <QStyle>
#include <QWidget>

GlyphCellDelegate::~GlyphCellDelegate() = default;

void GlyphCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (paintFast(painter, opt)) {
        ++mFastCells;
        return;
    }
    ++mStyledCells;
    QStyledItemDelegate::paint(painter, option, index);
}

QSize GlyphCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // A size given by the model, a wrapped text (its size depends on the width), a
    // check box or an icon: asked for each time.
    constexpr auto kOwnFeatures = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                                  QStyleOptionViewItem::HasDecoration;
    if (index.data(Qt::SizeHintRole).isValid() || (opt.features & kOwnFeatures))
        return QStyledItemDelegate::sizeHint(option, index);
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    const auto same = [&](const Size& known) {
        return known.text == opt.text && known.style == style && known.features == int(opt.features) &&
               known.alignment == int(opt.displayAlignment) && known.direction == int(opt.direction) &&
               known.decoration == opt.decorationSize && known.font == opt.font;
    };
    if (const auto known = std::find_if(mSizes.cbegin(), mSizes.cend(), same); known != mSizes.cend())
        return known->hint;
    constexpr qsizetype kMostKept = 16;
    if (mSizes.size() >= kMostKept) mSizes.removeFirst();
    const QSize hint = QStyledItemDelegate::sizeHint(option, index);
    mSizes.append({opt.text, opt.font, style, int(opt.features), int(opt.displayAlignment), int(opt.direction),
                   opt.decorationSize, hint});
    return hint;
}

// What QCommonStyle does for CE_ItemViewItem's text, for a left-aligned single line
// that fits: the text rectangle less the focus frame's margin, the line centred (or
// placed) vertically as the option's alignment says, the pen of the option's state.
bool GlyphCellDelegate::paintFast(QPainter* painter, QStyleOptionViewItem& opt) const
{
    constexpr auto kOwnFeatures = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                                  QStyleOptionViewItem::HasDecoration;
    // The style draws the focus frame over the text (Fusion's is translucent), so the
    // one cell that has the focus is left to it.
    constexpr auto kOwnStates = QStyle::State_Editing | QStyle::State_HasFocus;
    // Where the selection covers the whole cell, the text's rectangle does not depend on
    // the text, so the style can tell it without laying the text out (which costs as
    // much as drawing it).
    if (opt.text.isEmpty() || (opt.features & kOwnFeatures) || (opt.state & kOwnStates) ||
        !opt.showDecorationSelected ||
        opt.direction != Qt::LeftToRight ||
        (QStyle::visualAlignment(opt.direction, opt.displayAlignment) &
         (Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute)) != Qt::AlignLeft)
        return false;
    if (GlyphCache::keepFor(mGlyphs, opt.font)) mTextRects.clear();
    qreal advance = 0;
    if (!mGlyphs->layOut(opt.text, &mRun, &advance)) return false;

    opt.text.clear();  // panel, selection and focus frame as the style paints them
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = textRectIn(opt, style).adjusted(margin, 0, -margin, 0);
    if (advance > textRect.width()) return false;  // elided by the style
    const int top = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                        QSize(qCeil(advance), mGlyphs->lineHeight()), textRect)
                        .top();

    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
    const QColor pen =
        opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);

    // A cell neither selected nor with a background of its own has nothing of Fusion's
    // under its text (no panel, and the focus frame's cell is left to the style).
    const bool nothingUnder = !(opt.state & QStyle::State_Selected) && opt.backgroundBrush.style() == Qt::NoBrush &&
                              style->inherits("QFusionStyle");
    if (!nothingUnder) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    painter->save();
    painter->setClipRect(opt.rect);  // as the style clips the cell's text
    painter->setPen(pen);
    painter->drawGlyphRun(QPointF(textRect.x(), top), mRun);
    painter->restore();
    return true;
}

QRect GlyphCellDelegate::textRectIn(const QStyleOptionViewItem& opt, QStyle* style) const
{
    const int state = int(opt.state);
    const int features = int(opt.features);
    for (const TextRect& known : std::as_const(mTextRects))
        if (known.cell == opt.rect.size() && known.state == state && known.features == features)
            return known.inCell.translated(opt.rect.topLeft());
    const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    if (mTextRects.size() >= 64) mTextRects.removeFirst();  // a handful of sizes and states in use
    mTextRects.append({opt.rect.size(), state, features, rect.translated(-opt.rect.topLeft())});
    return rect;
}
