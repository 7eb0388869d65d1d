#pragma once
// The room a label's text takes: plain text by its font's advance, rich text (a table,
// say) as a document with the label's font lays it out.
#include <QLabel>
#include <QSize>
#include <QTextDocument>

#include <cmath>

inline QSize labelTextSize(const QLabel* label)
{
    if (label->textFormat() != Qt::RichText)
        return {label->fontMetrics().horizontalAdvance(label->text()), label->fontMetrics().height()};
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(label->font());
    document.setHtml(label->text());
    return {int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height()))};
}
