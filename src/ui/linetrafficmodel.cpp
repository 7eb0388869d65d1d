#include "linetrafficmodel.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QFontDatabase>

#include "link/linetext.h"
#include "link/wireprotocol.h"

namespace {
// More changes than this at once are cheaper as a reset than as row-by-row news.
constexpr qint64 kResetAbove = 20000;
}  // namespace

LineTrafficModel::LineTrafficModel(const LineTraffic& traffic, QObject* parent)
    : QAbstractTableModel(parent), mTraffic(traffic), mFixedFont(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
    mFirst = mEnd = traffic.first();
}

void LineTrafficModel::sync()
{
    const qint64 first = mTraffic.first();
    const qint64 end = mTraffic.end();
    if (end - mEnd > kResetAbove || first - mFirst > kResetAbove) {
        rebuild();
        return;
    }
    if (mFilter.isEmpty()) {
        if (first > mFirst) {
            const qint64 gone = qMin(first, mEnd) - mFirst;
            if (gone > 0) {
                beginRemoveRows({}, 0, int(gone - 1));
                mFirst += gone;
                endRemoveRows();
            }
            mFirst = first;
            mEnd = qMax(mEnd, first);
        }
        if (end > mEnd) {
            beginInsertRows({}, int(mEnd - mFirst), int(end - mFirst - 1));
            mEnd = end;
            endInsertRows();
        }
        return;
    }
    qsizetype gone = 0;
    while (gone < qsizetype(mNumbers.size()) && mNumbers[size_t(gone)] < first) ++gone;
    if (gone > 0) {
        beginRemoveRows({}, 0, int(gone - 1));
        mNumbers.erase(mNumbers.begin(), mNumbers.begin() + gone);
        endRemoveRows();
    }
    mFirst = first;
    std::deque<qint64> found;
    for (qint64 n = qMax(mEnd, first); n < end; ++n)
        if (passes(n)) found.push_back(n);
    mEnd = end;
    if (found.empty()) return;
    const int at = int(mNumbers.size());
    beginInsertRows({}, at, at + int(found.size()) - 1);
    mNumbers.insert(mNumbers.end(), found.begin(), found.end());
    endInsertRows();
}

void LineTrafficModel::setFilter(const QString& text)
{
    if (text == mFilter) return;
    mFilter = text;
    rebuild();
}

void LineTrafficModel::setHex(bool hex)
{
    if (hex == mHex) return;
    mHex = hex;
    // What the filter looks at changes with it.
    if (!mFilter.isEmpty()) {
        rebuild();
    } else if (rowCount() > 0) {
        emit dataChanged(index(0, Text), index(rowCount() - 1, Text));
    }
}

void LineTrafficModel::rebuild()
{
    beginResetModel();
    mFirst = mTraffic.first();
    mEnd = mTraffic.end();
    mNumbers.clear();
    if (!mFilter.isEmpty())
        for (qint64 n = mFirst; n < mEnd; ++n)
            if (passes(n)) mNumbers.push_back(n);
    endResetModel();
}

bool LineTrafficModel::passes(qint64 number) const
{
    return cellText(number, Text).contains(mFilter);
}

qint64 LineTrafficModel::rowNumber(int row) const
{
    if (row < 0 || row >= rowCount()) return -1;
    return mFilter.isEmpty() ? mFirst + row : mNumbers[size_t(row)];
}

QString LineTrafficModel::cellText(qint64 number, int column) const
{
    if (number < mTraffic.first() || number >= mTraffic.end()) return {};
    const LineTraffic::Row row = mTraffic.row(number);
    switch (column) {
    case Time:
        return linetext::timeOfDay(QDateTime::fromMSecsSinceEpoch(row.timeMs).time().msecsSinceStartOfDay());
    case Gap: return QString::number(row.gapMs);
    case Direction:
        return row.direction == LineDirection::ToModule ? QStringLiteral("→ module") : QStringLiteral("← module");
    case Text: return mHex ? linetext::hex(row.bytes) : linetext::shown(row.bytes);
    case Checksum:
        if (row.direction == LineDirection::ToModule) return {};
        switch (wire::checksumOf(row.bytes)) {
        case wire::Checksum::Good: return QStringLiteral("ok");
        case wire::Checksum::Bad: return QStringLiteral("wrong");
        case wire::Checksum::None: return {};
        }
    }
    return {};
}

int LineTrafficModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return int(mFilter.isEmpty() ? mEnd - mFirst : qint64(mNumbers.size()));
}

int LineTrafficModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant LineTrafficModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const qint64 number = rowNumber(index.row());
    switch (role) {
    case Qt::DisplayRole: return cellText(number, index.column());
    case Qt::TextAlignmentRole:
        return index.column() == Gap ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::FontRole:
        if (index.column() == Text) return mFixedFont;
        return {};
    case Qt::ForegroundRole:
        if (index.column() == Checksum && cellText(number, Checksum) == QLatin1String("wrong"))
            return QBrush(QColor(200, 0, 0));
        if (mTraffic.row(number).direction == LineDirection::ToModule) return QBrush(QColor(0, 0, 160));
        return {};
    default: return {};
    }
}

QVariant LineTrafficModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titles[] = {"Time", "Gap ms", "Direction", "Text", "Checksum"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
