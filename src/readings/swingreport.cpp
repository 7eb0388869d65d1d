// The swing record as a PDF, drawn with Qt's own PDF writer in points of an A4 page: the
// installation and who swung it, the conventions and the north in force, the curve,
// the initial and the residual swing side by side (module, dates, coefficients,
// verdict, points), the deviation card by compass heading and for the course to steer,
// the last calibration and a line to sign. Pages follow as the tables need them.
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

#include "../link/clock.h"
#include "../prefs/savetarget.h"
#include "headingswing.h"

namespace {

// The page is laid out in points: A4 is 595 by 842 with a half-inch margin, and kRow is one table
// row.
constexpr double kPageWidth = 595;  // A4 in points
constexpr double kPageHeight = 842;
constexpr double kMargin = 36;
constexpr double kRow = 10;

// Plain degrees without the E/W letters, used for spreads, errors, residuals and RMS.
QString degreesText(double value, int decimals = 1) { return QString::number(value, 'f', decimals) + QChar(0x00B0); }

QFont fontOf(double points, bool bold = false)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Lines of text from y, each as high as the font says; returns the y below the last.
double drawLines(QPainter& g, double x, double y, double width, const QStringList& lines, const QFont& font)
{
    g.setFont(font);
    const QFontMetricsF fm(font, g.device());
    for (const QString& line : lines) {
        // Each line is measured with word wrap in a box 1000 high, so a line that wraps to three
        // rows moves y by three rows' height.
        const QRectF box = fm.boundingRect(QRectF(x, y, width, 1000), Qt::TextWordWrap, line);
        g.drawText(QRectF(x, y, width, box.height()), Qt::TextWordWrap, line);
        y += box.height();
    }
    return y;
}

// Measures what drawLines would use, with the same wrap rule, so room() can choose a new page
// before anything is drawn. Both must measure alike.
double linesHeight(QPainter& g, double width, const QStringList& lines, const QFont& font)
{
    const QFontMetricsF fm(font, g.device());
    double h = 0;
    for (const QString& line : lines) h += fm.boundingRect(QRectF(0, 0, width, 1000), Qt::TextWordWrap, line).height();
    return h;
}

// A table with right-aligned columns of the given widths; returns the y below it.
double drawTable(QPainter& g, double x, double y, const QList<double>& widths, const QStringList& headings,
                 const QList<QStringList>& rows)
{
    // Cells beyond the given widths are dropped. Each cell is right-aligned in its column, less 4
    // points of gap.
    auto drawRow = [&](const QStringList& cells, double top) {
        double left = x;
        for (qsizetype c = 0; c < cells.size() && c < widths.size(); ++c) {
            g.drawText(QRectF(left, top, widths[c] - 4, kRow), Qt::AlignRight | Qt::AlignVCenter, cells[c]);
            left += widths[c];
        }
    };
    double width = 0;
    for (double w : widths) width += w;
    g.setFont(fontOf(7.5, true));
    drawRow(headings, y);
    g.drawLine(QPointF(x, y + kRow + 0.5), QPointF(x + width, y + kRow + 0.5));
    g.setFont(fontOf(7.5));
    // Row r is drawn at y + kRow * (r + 1) + 1, below the heading row and its rule.
    for (qsizetype r = 0; r < rows.size(); ++r) drawRow(rows[r], y + kRow * double(r + 1) + 1);
    // Heading row, rows and 3 points of space: three rows drawn at y = 100 return 100 + 40 + 3 =
    // 143.
    return y + kRow * double(rows.size() + 1) + 3;
}

}  // namespace

// Every failure after the file opens calls cancel and writes to error, which must not be null.
// commit is called only after the painter has ended.
bool HeadingSwing::writeReport(const QString& path, QString* error) const
{
    SaveTarget file(path, SaveTarget::Way::Replace, SaveTarget::Devices::WriteInto);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    {
        // The writer and painter live in this block, so both are gone before the file is
        // committed.
        QPdfWriter pdf(file.device());
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // With zero margins, the page's coordinates are kPageWidth by kPageHeight, and the report
        // keeps its own kMargin.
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
        // Two columns 16 points apart: width 523 gives half 253.5, and the right column starts at
        // 36 + 253.5 + 16 = 305.5.
        const double half = width / 2 - 8;
        const double right = kMargin + half + 16;
        const double bottom = kPageHeight - kMargin;
        const bool mils = mMils;
        const double limit = limitDegrees();
        auto heading = [&](double degrees) { return swing::headingText(degrees, mils); };
        auto when = [](const QDateTime& t) {
            return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
        };
        auto orDash = [](const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; };
        double y = kMargin;
        // Starts a new page when the next block would cross the bottom margin. Callers pass a
        // block's full height before drawing it, since nothing else breaks pages.
        auto room = [&](double needed) {
            if (y + needed <= bottom) return;
            pdf.newPage();
            y = kMargin;
        };

        y = drawLines(g, kMargin, y, width, {QStringLiteral("Compass swing report")}, fontOf(16, true)) + 2;
        // The two detail columns start at the same top, and y continues below the longer one.
        const double detailsTop = y;
        double leftEnd = drawLines(
            g, kMargin, y, half,
            {QStringLiteral("Installation: %1").arg(orDash(mDetails.installation)),
             QStringLiteral("Compass position: %1").arg(orDash(mDetails.position)),
             QStringLiteral("Place: %1").arg(orDash(mDetails.place)),
             QStringLiteral("Adjuster: %1").arg(orDash(mDetails.adjuster))},
            fontOf(9));
        // trueNorth is an optional hook; unset or empty, the report states a magnetic reference.
        const QString north = mHooks.trueNorth ? mHooks.trueNorth() : QString();
        // A preset's combo text is printed as it stands; only Custom is replaced by the number
        // from limitText.
        double rightEnd = drawLines(
            g, right, detailsTop, half,
            {QStringLiteral("Reference method: %1").arg(orDash(mDetails.method)),
             QStringLiteral("Swing: %1 to %2").arg(when(mSet.firstTake()), when(mSet.lastTake())),
             QStringLiteral("Next swing due: %1").arg(orDash(mDetails.nextDue)),
             QStringLiteral("Heading unit: %1    Limit: %2")
                 .arg(mils ? QStringLiteral("mils") : QStringLiteral("degrees"), mLimit->currentText() == QStringLiteral("Custom")
                                                                                       ? swing::limitText(limit)
                                                                                       : mLimit->currentText())},
            fontOf(9));
        y = std::max(leftEnd, rightEnd) + 2;
        y = drawLines(g, kMargin, y, width,
                      {north.isEmpty() ? QStringLiteral("North reference: magnetic. Magnetic north.")
                                       : QStringLiteral("North reference: true. %1 The references are true headings; "
                                                        "A includes the declination.")
                                             .arg(north),
                       swing::conventionText() + QStringLiteral(". Fitted against the compass heading.")},
                      fontOf(8.5)) +
            4;

        DeviationCurveData data;
        data.points = mSet.points;
        data.limitDegrees = limit;
        const swing::Fit current = fit();
        const swing::Fit before = beforeFit();
        const swing::Summary now = swing::summarise(mSet.points, current, limit);
        const swing::Summary then = swing::summarise(mBefore.points, before, limit);
        // A fit goes to the curve only when its summary earned a verdict; the points go in either
        // way.
        if (now.earned) data.fit = current;
        data.beforePoints = mBefore.points;
        if (then.earned) data.beforeFit = before;
        // The curve's labels use this font. The frame is drawn after the plot with a half-point
        // pen.
        g.setFont(fontOf(7));
        const QRectF curve(kMargin, y, width, 150);
        paintDeviationCurve(g, curve, data);
        g.setPen(QPen(Qt::black, 0.5));
        g.drawRect(curve);
        g.setPen(Qt::black);
        y = curve.bottom() + 2;
        y = drawLines(g, kMargin, y, width,
                      {QStringLiteral("Deviation against compass heading; the band is the limit.%1")
                           .arg(mBefore.points.empty() ? QString()
                                                       : QStringLiteral(" Grey: initial swing; blue and red: residual "
                                                                        "swing."))},
                      fontOf(7)) +
            6;

        // The two swings side by side: initial (kept as before) and residual (current).
        struct Column {
            QString title;
            const Set* set;
            const swing::Fit* fit;
            const swing::Summary* summary;
        };
        // With no initial points, the residual column is titled just "Swing", and the initial
        // column shows "No points.".
        const bool both = !mBefore.points.empty();
        const Column columns[2] = {{QStringLiteral("Initial swing"), &mBefore, &before, &then},
                                   {both ? QStringLiteral("Residual swing") : QStringLiteral("Swing"), &mSet, &current,
                                    &now}};
        auto swingLines = [&](const Column& c) {
            QStringList lines;
            // A swing without points gets one line: no coefficients, figures or verdict.
            if (c.set->points.empty()) return QStringList{QStringLiteral("No points.")};
            lines << QStringLiteral("Module: %1").arg(c.set->module.describe());
            lines << QStringLiteral("Taken %1 to %2, %3")
                         .arg(when(c.set->firstTake()), when(c.set->lastTake()),
                              swing::pointsText(qsizetype(c.set->points.size())));
            for (int k = 0; k < swing::kCoefficients; ++k) {
                const auto co = swing::Coefficient(k);
                // Undetermined coefficients are named rather than shown as zero.
                if (!c.fit->determined[size_t(k)]) {
                    lines << QStringLiteral("%1 not determined").arg(swing::coefficientName(co));
                    continue;
                }
                QString line = QStringLiteral("%1 %2").arg(swing::coefficientName(co),
                                                           swing::deviationText(c.fit->approximate[size_t(k)]));
                // The ± error needs spare points, and the exact sine, to four decimals, is added
                // only when the curve uses the exact fit.
                if (c.fit->spare() > 0)
                    line += QStringLiteral(" \u00B1%1").arg(degreesText(c.fit->approximateError[size_t(k)], 2));
                if (c.fit->exactCurve)
                    line += QStringLiteral("  (exact %1)").arg(c.fit->exact[size_t(k)], 0, 'f', 4);
                line += QStringLiteral("  %1").arg(swing::coefficientMeaning(co));
                lines << line;
            }
            // summarise sets hasResiduals only when the fit has spare points.
            if (c.summary->hasResiduals)
                lines << QStringLiteral("Largest residual %1; RMS deviation %2")
                             .arg(degreesText(c.summary->largestResidual), degreesText(c.summary->rms));
            else
                lines << QStringLiteral("No spare point: the fit cannot be checked.");
            // Either the verdict, or summarise's reason why none was earned.
            lines << (c.summary->earned ? swing::verdictText(*c.summary, limit, mils) : c.summary->notEarned);
            return lines;
        };
        const QStringList leftLines = swingLines(columns[0]);
        const QStringList rightLines = swingLines(columns[1]);
        // Room for the 14-point title row plus the taller column, measured in the same 8-point
        // font that draws it.
        room(14 + std::max(linesHeight(g, half, leftLines, fontOf(8)), linesHeight(g, half, rightLines, fontOf(8))));
        for (int i = 0; i < 2; ++i)
            drawLines(g, i == 0 ? kMargin : right, y, half, {columns[i].title}, fontOf(10, true));
        y += 14;
        leftEnd = drawLines(g, kMargin, y, half, leftLines, fontOf(8));
        rightEnd = drawLines(g, right, y, half, rightLines, fontOf(8));
        y = std::max(leftEnd, rightEnd) + 4;
        // onAnyHeading is filled only for an earned summary, so the comparison line needs both
        // verdicts.
        if (both && now.earned && then.earned)
            y = drawLines(g, kMargin, y, width,
                          {QStringLiteral("Initial \u2192 residual: on any heading %1 \u2192 %2, RMS %3 \u2192 %4")
                               .arg(degreesText(then.onAnyHeading), degreesText(now.onAnyHeading), degreesText(then.rms),
                                    degreesText(now.rms))},
                          fontOf(8, true)) +
                4;

        // Their points.
        auto pointRows = [&](const Column& c) {
            QList<QStringList> rows;
            // r runs in step with the points. The residual column stays blank unless the fit has
            // spare points to check it.
            const std::vector<double> r = swing::residuals(c.set->points, *c.fit);
            const bool withResiduals = c.fit->ok() && c.fit->spare() > 0;
            for (size_t i = 0; i < c.set->points.size(); ++i) {
                const swing::Point& p = c.set->points[i];
                rows << QStringList{heading(p.magnetic), heading(p.compass), swing::deviationText(p.deviation),
                                    withResiduals ? swing::deviationText(r[i]) : QString(),
                                    degreesText(p.standardDeviation, 2)};
            }
            return rows;
        };
        const QList<double> pointWidths{50, 50, 55, 55, 45};
        const QStringList pointHeadings{QStringLiteral("Magnetic"), QStringLiteral("Compass"),
                                        QStringLiteral("Deviation"), QStringLiteral("Residual"), QStringLiteral("SD")};
        // With one swing, the left table is empty, and the single table goes in the left column.
        const QList<QStringList> leftRows = both ? pointRows(columns[0]) : QList<QStringList>{};
        const QList<QStringList> rightRows = pointRows(columns[1]);
        if (!rightRows.isEmpty() || !leftRows.isEmpty()) {
            // Room for the titles and the longer table, so both tables start on the same page.
            room(14 + kRow * double(std::max(leftRows.size(), rightRows.size()) + 1));
            if (both) {
                drawLines(g, kMargin, y, half, {QStringLiteral("Points, initial swing")}, fontOf(9, true));
                drawTable(g, kMargin, y + 12, pointWidths, pointHeadings, leftRows);
            }
            drawLines(g, both ? right : kMargin, y, half,
                      {both ? QStringLiteral("Points, residual swing") : QStringLiteral("Points")}, fontOf(9, true));
            const double end = drawTable(g, both ? right : kMargin, y + 12, pointWidths, pointHeadings, rightRows);
            // The left table's return value is discarded, so its bottom is worked out with
            // drawTable's formula. Eight rows at y = 400 end at 400 + 12 + 90 + 3 = 505, and y
            // becomes the lower bottom plus 6.
            y = std::max(end, y + 12 + kRow * double(leftRows.size() + 1) + 3) + 6;
        }

        // The card, in both forms.
        const QString refusal = swing::cardRefusal(now, limit);
        const double step = cardStep();
        // The card comes from the current swing's fit and is printed only when cardRefusal has no
        // objection.
        if (refusal.isEmpty()) {
            QList<QStringList> byCompass, byMagnetic;
            for (const swing::CardRow& row : swing::cardByCompass(current, step))
                byCompass << QStringList{heading(row.compass), swing::deviationText(row.deviation), heading(row.magnetic)};
            for (const swing::SteerRow& row : swing::cardByMagnetic(current, step))
                byMagnetic << QStringList{heading(row.magnetic), heading(row.compass)};
            // Both card tables have one row per step from 0, so the by-compass table's length
            // serves for both.
            room(14 + kRow * double(byCompass.size() + 1));
            drawLines(g, kMargin, y, half,
                      {QStringLiteral("Deviation card: Compass \u2192 Deviation \u2192 Magnetic")}, fontOf(9, true));
            drawLines(g, right, y, half, {QStringLiteral("Course to steer: Magnetic \u2192 Compass")}, fontOf(9, true));
            drawTable(g, kMargin, y + 12, {60, 70, 60},
                      {QStringLiteral("Compass"), QStringLiteral("Deviation"), QStringLiteral("Magnetic")}, byCompass);
            // The two tables have the same row count, so y can follow the right one.
            y = drawTable(g, right, y + 12, {60, 60}, {QStringLiteral("Magnetic"), QStringLiteral("Compass")},
                          byMagnetic) +
                6;
        } else {
            room(30);
            y = drawLines(g, kMargin, y, width, {QStringLiteral("Deviation card"), refusal}, fontOf(9)) + 6;
        }

        // The calibration hook is optional. Its newlines become spaces, on a copy, so the text
        // stays one paragraph.
        const QString calibration = mHooks.calibration ? mHooks.calibration() : QString();
        const QStringList last{QStringLiteral("Last calibration: %1")
                                   .arg(calibration.isEmpty() ? QStringLiteral("none in this session")
                                                              : QString(calibration).replace(QLatin1Char('\n'),
                                                                                             QLatin1Char(' ')))};
        // 50 points beyond the text covers the 30-point gap, the signature lines and their
        // captions.
        room(linesHeight(g, width, last, fontOf(8)) + 50);
        y = drawLines(g, kMargin, y, width, last, fontOf(8)) + 30;
        g.setPen(QPen(Qt::black, 0.5));
        g.drawLine(QPointF(kMargin, y), QPointF(kMargin + 220, y));
        g.drawLine(QPointF(right, y), QPointF(right + 150, y));
        g.setPen(Qt::black);
        drawLines(g, kMargin, y + 2, 220,
                  {QStringLiteral("Signature of the adjuster%1")
                       .arg(mDetails.adjuster.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(mDetails.adjuster))},
                  fontOf(8));
        drawLines(g, right, y + 2, 150, {QStringLiteral("Date")}, fontOf(8));
        // The footer sits below bottom, inside the margin of whichever page the report ended on,
        // outside room()'s reckoning.
        drawLines(g, kMargin, bottom + 8, width,
                  {QStringLiteral("Made by Dravik Studio on %1")
                       .arg(mClock->now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))},
                  fontOf(6.5));
        // end() finishes the PDF; a failure here also cancels the save.
        if (!g.end()) {
            file.cancel();
            *error = QStringLiteral("the PDF could not be finished");
            return false;
        }
    }
    // A failed commit reports SaveTarget's own error text.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
