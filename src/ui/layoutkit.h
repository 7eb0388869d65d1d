#pragma once
// Making the layout's controls: each named as the layout names it and placed where it
// measures it, from the top-left corner of the window's content area (below the menu
// bar), whatever its parent. The tab classes build their controls with these.
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <utility>

class QComboBox;
class QFrame;
class QLabel;
class QWidget;

namespace layout {

// The system font at a size in pixels: the layout's point sizes were meant for a 72
// dpi screen.
QFont systemFont(int pixels, bool bold = false);

// Where control is, in content coordinates.
QRect contentGeometry(const QWidget* content, const QWidget* control);
// Places control at rect, given in content coordinates.
void setContentGeometry(const QWidget* content, QWidget* control, const QRect& rect);

void blackText(QWidget* control);

// The layout was drawn for a narrower system font than many desktops have. A text
// that does not fit its control is condensed, or where the font cannot be condensed,
// set a pixel smaller, until it fits.
void fitText(QWidget* control);

// A one-line text of any length: shown whole when it fits the label, else cut with an
// ellipsis, the whole text in the tooltip.
void setElidedText(QLabel* label, const QString& text);

// Creates a control of type T (constructed from args and its parent), names it and
// places it at rect in content coordinates.
template <typename T, typename... Args>
T* make(const QWidget* content, QWidget* parent, const char* name, QRect rect, Args&&... args)
{
    auto* control = new T(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    setContentGeometry(content, control, rect);
    return control;
}

QLabel* label(const QWidget* content, QWidget* parent, const char* name, const QString& text, QRect rect,
              Qt::Alignment alignment = Qt::AlignLeft);
// The same for a reading that changes ten times a second: drawn from glyph pictures
// made once (GlyphPictureLabel) instead of shaped anew at every paint.
QLabel* readingLabel(const QWidget* content, QWidget* parent, const char* name, const QString& text, QRect rect,
                     Qt::Alignment alignment = Qt::AlignLeft);
QComboBox* popup(const QWidget* content, QWidget* parent, const char* name, QRect rect, const QStringList& items,
                 int selected);
QFrame* separator(const QWidget* content, QWidget* parent, int index, QRect rect);

// Rows 0 to 8 of both line rate lists.
extern const QStringList kRates;

}  // namespace layout
