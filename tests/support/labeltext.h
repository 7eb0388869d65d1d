#pragma once
// The room a label's text takes: plain text by its font's advance, rich text (a table,
// say) as a document with the label's font lays it out, a table label as it measures
// its cells.
#include <QLabel>
#include <QSize>
#include <QTextDocument>

#include <cmath>

#include "readings/headingfigureslabel.h"

inline QSize labelTextSize(const QLabel* label)
{
    if (const auto* table = dynamic_cast<const HeadingFiguresLabel*>(label)) return table->tableSize();
    if (label->textFormat() != Qt::RichText)
        return {label->fontMetrics().horizontalAdvance(label->text()), label->fontMetrics().height()};
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(label->font());
    document.setHtml(label->text());
    return {int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height()))};
}
