#include "layoutkit.h"

#include "glyphpicturelabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

namespace layout {

const QStringList kRates = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "57600"};

QFont systemFont(int pixels, bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QRect contentGeometry(const QWidget* content, const QWidget* control)
{
    if (!control || !content) return {};
    if (control == content) return {QPoint(0, 0), control->size()};
    return {control->mapTo(content, QPoint(0, 0)), control->size()};
}

void setContentGeometry(const QWidget* content, QWidget* control, const QRect& rect)
{
    QWidget* parent = control->parentWidget();
    const QPoint origin = parent && parent != content ? parent->mapTo(content, QPoint(0, 0)) : QPoint(0, 0);
    control->setGeometry(rect.translated(-origin));
}

void blackText(QWidget* control)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    control->setPalette(palette);
}

namespace {
// Width a text control needs: the text, and for a check box or radio button its
// indicator and the gap after it.
int neededWidth(QWidget* control)
{
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button) return control->sizeHint().width();
    QStyle* style = button->style();
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    const int indicator = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth
                                                   : QStyle::PM_IndicatorWidth, nullptr, button);
    const int gap = style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                             : QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    return indicator + gap + button->fontMetrics().horizontalAdvance(button->text()) + 1;
}
}  // namespace

void setElidedText(QLabel* label, const QString& text)
{
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

void fitText(QWidget* control)
{
    QFont font = control->font();
    const int available = control->width();
    int needed = neededWidth(control);
    for (int stretch = 95; needed > available && stretch >= 80; stretch -= 5) {
        font.setStretch(stretch);
        control->setFont(font);
        const int condensed = neededWidth(control);
        if (condensed == needed) break;  // this font engine does not condense
        needed = condensed;
    }
    while (needed > available && font.pixelSize() > 8) {
        font.setPixelSize(font.pixelSize() - 1);
        control->setFont(font);
        needed = neededWidth(control);
    }
}

namespace {
template <typename Label>
QLabel* anyLabel(const QWidget* content, QWidget* parent, const char* name, const QString& text, QRect rect,
                 Qt::Alignment alignment)
{
    auto* control = make<Label>(content, parent, name, rect, text);
    control->setAlignment(alignment | Qt::AlignVCenter);
    blackText(control);
    return control;
}
}  // namespace

QLabel* label(const QWidget* content, QWidget* parent, const char* name, const QString& text, QRect rect,
              Qt::Alignment alignment)
{
    return anyLabel<QLabel>(content, parent, name, text, rect, alignment);
}

QLabel* readingLabel(const QWidget* content, QWidget* parent, const char* name, const QString& text, QRect rect,
                     Qt::Alignment alignment)
{
    return anyLabel<GlyphPictureLabel>(content, parent, name, text, rect, alignment);
}

QComboBox* popup(const QWidget* content, QWidget* parent, const char* name, QRect rect, const QStringList& items,
                 int selected)
{
    auto* control = make<QComboBox>(content, parent, name, rect);
    control->addItems(items);
    control->setCurrentIndex(selected);
    return control;
}

QFrame* separator(const QWidget* content, QWidget* parent, int index, QRect rect)
{
    auto* line = make<QFrame>(content, parent, "", rect);
    line->setObjectName(QStringLiteral("Separator%1").arg(index));
    line->setFrameShape(rect.height() == 1 ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(176, 176, 176));
    line->setPalette(palette);
    return line;
}

}  // namespace layout
