#pragma once
// The heading figures as the "Test" tab shows them: a small table, one column for the
// last seconds and one since the start, in the module's unit and saying which.
#include <QList>
#include <QString>
#include <QStringList>

#include "headingstatistics.h"

namespace headingfigures {

// Rows of cells: a heading row (the unit, "Last N s", "Since start"), then readings a
// second, mean and standard deviation, minimum to maximum with the peak-to-peak
// spread, and the turn rate a second in the unit. Degrees show tenths (standard deviation and turn rate
// hundredths), mils whole mils (those two, tenths). A figure without a value shows "–".
QList<QStringList> rows(const HeadingFigures& recent, const HeadingFigures& sinceStart, double fullTurn,
                        double windowSeconds);

}  // namespace headingfigures
