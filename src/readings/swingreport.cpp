// The swing's one-page PDF report, drawn with Qt's own PDF writer in points of an A4
// page: who and when, the curve, the coefficients and the verdict, the points and the
// deviation card side by side, the last calibration and the before/after comparison.
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

#include "../link/clock.h"
#include "../prefs/savetarget.h"
#include "headingswing.h"
#include "readingformat.h"

namespace {

constexpr double kPageWidth = 595;  // A4 in points
constexpr double kPageHeight = 842;
constexpr double kMargin = 36;

QString degreesText(double value, int decimals = 1) { return QString::number(value, 'f', decimals) + QChar(0x00B0); }

QString signedText(double value)
{
    const double shown = std::round(value * 10) / 10;
    return (shown > 0 ? QStringLiteral("+") : QString()) + QString::number(shown == 0 ? 0 : shown, 'f', 1) +
           QChar(0x00B0);
}

QFont fontOf(int points, bool bold = false)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Lines of text from the top of `area`, each as high as the font says; returns the y
// below the last.
double drawLines(QPainter& g, double x, double y, double width, const QStringList& lines, const QFont& font)
{
    g.setFont(font);
    const QFontMetricsF fm(font, g.device());
    for (const QString& line : lines) {
        const QRectF box = fm.boundingRect(QRectF(x, y, width, 1000), Qt::TextWordWrap, line);
        g.drawText(QRectF(x, y, width, box.height()), Qt::TextWordWrap, line);
        y += box.height();
    }
    return y;
}

// A table with right-aligned columns of the given widths.
void drawTable(QPainter& g, double x, double y, const QList<double>& widths, const QStringList& headings,
               const QList<QStringList>& rows, double rowHeight)
{
    auto drawRow = [&](const QStringList& cells, double top) {
        double left = x;
        for (qsizetype c = 0; c < cells.size() && c < widths.size(); ++c) {
            g.drawText(QRectF(left, top, widths[c] - 4, rowHeight), Qt::AlignRight | Qt::AlignVCenter, cells[c]);
            left += widths[c];
        }
    };
    double width = 0;
    for (double w : widths) width += w;
    g.setFont(fontOf(8, true));
    drawRow(headings, y);
    g.drawLine(QPointF(x, y + rowHeight), QPointF(x + width, y + rowHeight));
    g.setFont(fontOf(8));
    for (qsizetype r = 0; r < rows.size(); ++r) drawRow(rows[r], y + rowHeight * double(r + 1) + 1);
}

}  // namespace

bool HeadingSwing::writeReport(const QString& path, QString* error) const
{
    SaveTarget file(path, SaveTarget::Way::Replace, SaveTarget::Devices::WriteInto);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    {
        QPdfWriter pdf(file.device());
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // A point a unit: the page is drawn in points, and fonts are sized in points.
        pdf.setResolution(72);
        pdf.setTitle(QStringLiteral("Compass swing report"));
        pdf.setCreator(QStringLiteral("Dravik Studio"));
        QPainter g;
        if (!g.begin(&pdf)) {
            file.cancel();
            *error = QStringLiteral("the PDF could not be started");
            return false;
        }
        g.setPen(Qt::black);
        const double width = kPageWidth - 2 * kMargin;
        const bool mils = mMils;
        const double toUnit = mils ? 6400.0 / 360.0 : 1.0;
        auto heading = [&](double degrees) { return readingformat::headingText(float(degrees * toUnit), mils); };

        double y = kMargin;
        y = drawLines(g, kMargin, y, width, {QStringLiteral("Compass swing report")}, fontOf(16, true));
        QStringList about;
        about << QStringLiteral("Date and time: %1").arg(mClock->now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        const QString identity = mHooks.identity ? mHooks.identity() : QString();
        about << QStringLiteral("Board and module: %1").arg(identity.isEmpty() ? QStringLiteral("not known") : identity);
        about << QStringLiteral("Heading unit: %1    Limit: \u00B1%2\u00B0    Points: %3")
                     .arg(mils ? QStringLiteral("mils") : QStringLiteral("degrees"))
                     .arg(limitDegrees())
                     .arg(mPoints.size());
        // Which north the headings are against; for true north the declination in force.
        if (mHooks.trueNorth) {
            const QString north = mHooks.trueNorth();
            about << (north.isEmpty() ? QStringLiteral("Magnetic north.") : north);
        }
        y = drawLines(g, kMargin, y + 4, width, about, fontOf(9)) + 6;

        DeviationCurveData data;
        data.points = mPoints;
        data.limitDegrees = limitDegrees();
        if (swing::enoughForFit(mPoints)) data.fit = fit();
        data.beforePoints = mBefore;
        if (swing::enoughForFit(mBefore)) data.beforeFit = beforeFit();
        g.setFont(fontOf(7));
        const QRectF curve(kMargin, y, width, 190);
        paintDeviationCurve(g, curve, data);
        g.setPen(QPen(Qt::black, 0.5));
        g.drawRect(curve);
        y = curve.bottom() + 4;
        QStringList legend{QStringLiteral("Deviation (reading \u2212 reference) against reference heading; the band "
                                          "is the limit.%1")
                               .arg(mBefore.empty() ? QString() : QStringLiteral(" Grey: before; blue and red: after."))};
        y = drawLines(g, kMargin, y, width, legend, fontOf(7)) + 6;

        // Coefficients and verdict on the left, comparison and calibration on the right.
        const double half = width / 2 - 6;
        const double leftEnd = drawLines(g, kMargin, y, half, resultText().split(QLatin1Char('\n')), fontOf(8));
        QStringList right;
        const QString calibration = mHooks.calibration ? mHooks.calibration() : QString();
        right << QStringLiteral("Last calibration:");
        right << (calibration.isEmpty() ? QStringLiteral("none in this session") : calibration);
        double rightEnd = drawLines(g, kMargin + half + 12, y, half, right, fontOf(8));
        y = std::max(leftEnd, rightEnd) + 8;

        // The points and the card.
        const std::vector<double> residuals = swing::residuals(mPoints, fit());
        const bool withResiduals = swing::enoughForFit(mPoints) && fit().complete();
        QList<QStringList> pointRows;
        for (size_t i = 0; i < mPoints.size(); ++i) {
            const swing::Point& p = mPoints[i];
            pointRows << QStringList{heading(p.reference), heading(p.reading), degreesText(p.standardDeviation, 2),
                                     QString::number(p.count), signedText(p.deviation),
                                     withResiduals ? signedText(residuals[i]) : QString()};
        }
        QList<QStringList> cardRows;
        const swing::Fit cardFit = swing::enoughForFit(mPoints) ? fit() : swing::Fit{};
        if (cardFit.complete())
            for (const swing::CardRow& row : swing::deviationCard(cardFit))
                cardRows << QStringList{heading(row.reference), signedText(row.deviation), heading(row.steer)};
        const qsizetype rows = std::max<qsizetype>({pointRows.size(), cardRows.size(), 1});
        const double rowHeight = std::min(11.0, (kPageHeight - kMargin - y - 20) / double(rows + 1));
        g.setFont(fontOf(9, true));
        g.drawText(QPointF(kMargin, y + 8), QStringLiteral("Points"));
        g.drawText(QPointF(kMargin + 330, y + 8), QStringLiteral("Deviation card"));
        y += 12;
        drawTable(g, kMargin, y, {50, 50, 45, 45, 50, 50},
                  {QStringLiteral("Reference"), QStringLiteral("Reading"), QStringLiteral("SD"),
                   QStringLiteral("Readings"), QStringLiteral("Deviation"), QStringLiteral("Residual")},
                  pointRows, rowHeight);
        if (cardRows.isEmpty())
            drawLines(g, kMargin + 330, y, 190,
                      {QStringLiteral("The card needs a fitted curve: at least %1 points in all four quadrants.")
                           .arg(swing::kMinPoints)},
                      fontOf(8));
        else
            drawTable(g, kMargin + 330, y, {60, 60, 60},
                      {QStringLiteral("Heading"), QStringLiteral("Deviation"), QStringLiteral("Steer")}, cardRows,
                      rowHeight);
        if (!g.end()) {
            file.cancel();
            *error = QStringLiteral("the PDF could not be finished");
            return false;
        }
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
