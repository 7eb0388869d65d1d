#include <QCheckBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <algorithm>

#include "../ui/pacedlabel.h"
#include "../ui/wdwmain.h"
#include "readingformat.h"

void WdwMain::UpdateCurrentReading()
{
    const bool mils = RadioCompassMils->isChecked();
    QString text = readingformat::headingText(mHeading, mils);
    // A cut-off number would read as a different heading. A reading as wide as the
    // usual "000.0" is always shown, whatever the font makes of the display.
    const QFontMetrics metrics(StaticReadingHeadingValue->font());
    const int room = std::max(StaticReadingHeadingValue->width(), metrics.horizontalAdvance(QStringLiteral("000.0")));
    if (metrics.horizontalAdvance(text) > room) text = readingformat::unshownText(mils);
    mPacedReadingHeading->setText(text);
}

void WdwMain::CanvasReadingBackground_Paint(QPainter& g)
{
    if (CheckContrast->isChecked()) {
        g.fillRect(0, 0, 378, 221, QColor(180, 180, 180));
        g.fillRect(5, 5, 368, 211, QColor(0, 0, 0));
    } else {
        g.fillRect(0, 0, 378, 221, WindowBackgroundColour());
    }
}

void WdwMain::StaticReadingHeadingValue_Open()
{
    // "System" names the platform's own interface font; where no family of that name
    // is installed (Linux has none), the system's general font stands in. Size and
    // weight stay as laid out.
    QFont font = StaticReadingHeadingValue->font();
    font.setFamilies({QStringLiteral("System"),
                      QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    StaticReadingHeadingValue->setFont(font);
}
