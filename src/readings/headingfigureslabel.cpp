/*
 * Draws the figures table directly instead of as rich text. setRows keeps the rows and gives the
 * label the same table as tab-and-newline text. measure works out each column's left edge from its
 * widest cell, with the first row measured in bold, along with the line height and the table's
 * size. paintEvent writes each cell at its column's edge on its row's baseline. A font change
 * measures again, since every width depends on the font.
 */
#include "headingfigureslabel.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace {
constexpr int kColumnGap = 8;  // before every column but the first
}

HeadingFiguresLabel::HeadingFiguresLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QFont HeadingFiguresLabel::headingFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

void HeadingFiguresLabel::setRows(const QList<QStringList>& rows)
{
    // Equal rows return before setText, measure and update, so the twice-a-second refresh costs
    // nothing while the figures stand still.
    if (rows == mRows) return;
    mRows = rows;
    QStringList lines;
    for (const QStringList& row : rows) lines << row.join(u'\t');
    setText(lines.join(u'\n'));
    measure();
    update();
}

void HeadingFiguresLabel::measure()
{
    const QFontMetrics plain(font());
    const QFontMetrics heading(headingFont());
    QList<int> widths;
    for (qsizetype r = 0; r < mRows.size(); ++r) {
        const QFontMetrics& metrics = r == 0 ? heading : plain;
        for (qsizetype c = 0; c < mRows[r].size(); ++c) {
            // Rows may differ in length: a column's width starts at 0 the first time any row
            // reaches it.
            if (widths.size() <= c) widths << 0;
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(mRows[r][c]));
        }
    }
    mColumnLeft.clear();
    int x = 0;
    for (qsizetype c = 0; c < widths.size(); ++c) {
        if (c > 0) x += kColumnGap;
        mColumnLeft << x;
        x += widths[c];
    }
    // One pitch for every row, from the taller of the two fonts, so the bold heading row and the
    // plain rows line up.
    mLineHeight = std::max(plain.height(), heading.height());
    mTableSize = QSize(x, int(mRows.size()) * mLineHeight);
    updateGeometry();
}

void HeadingFiguresLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) measure();
}

void HeadingFiguresLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    for (qsizetype r = 0; r < mRows.size(); ++r) {
        painter.setFont(r == 0 ? headingFont() : font());
        const int baseline = area.top() + int(r) * mLineHeight + QFontMetrics(painter.font()).ascent();
        // A cell beyond the measured columns is not drawn.
        for (qsizetype c = 0; c < mRows[r].size() && c < mColumnLeft.size(); ++c)
            painter.drawText(QPoint(area.left() + mColumnLeft[c], baseline), mRows[r][c]);
    }
}
