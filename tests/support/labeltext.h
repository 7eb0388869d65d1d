#pragma once
// The room a label's text takes: plain text by its font's advance, line by line, rich text (a table,
// say) as a document with the label's font lays it out, a table label as it measures
// its cells.
#include <QLabel>
#include <QSize>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "readings/headingfigureslabel.h"

inline QSize labelTextSize(const QLabel* label)
{
    if (const auto* table = dynamic_cast<const HeadingFiguresLabel*>(label)) return table->tableSize();
    if (label->textFormat() != Qt::RichText) {
        // Line by line: the widest line, and as many lines as there are.
        const QStringList lines = label->text().split(u'\n');
        int width = 0;
        for (const QString& line : lines) width = std::max(width, label->fontMetrics().horizontalAdvance(line));
        return {width, label->fontMetrics().height() * int(lines.size())};
    }
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(label->font());
    document.setHtml(label->text());
    return {int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height()))};
}
