#pragma once
// The Line tab's table over the traffic's rows: time, gap, direction, text and the
// checksum of received sentences. It shows what the traffic held at its last sync(),
// so a paused or hidden tab costs nothing while the traffic grows; a filter keeps the
// rows whose text contains it.
#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <deque>

#include "link/linetraffic.h"

class LineTrafficModel : public QAbstractTableModel {
public:
    enum Column { Time, Gap, Direction, Text, Checksum, ColumnCount };

    explicit LineTrafficModel(const LineTraffic& traffic, QObject* parent = nullptr);

    // Rows that dropped off the traffic go, new rows come (those the filter passes).
    void sync();
    // Only rows whose text (as shown) contains text; an empty text shows all.
    void setFilter(const QString& text);
    const QString& filter() const { return mFilter; }
    // The text column as hex bytes instead of escaped text.
    void setHex(bool hex);
    bool hex() const { return mHex; }

    // The traffic's rows up to this number (not counting it) have been looked at.
    qint64 syncedTo() const { return mEnd; }
    // The traffic's number of a row of the table.
    qint64 rowNumber(int row) const;
    QString cellText(qint64 number, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool passes(qint64 number) const;
    void rebuild();

    const LineTraffic& mTraffic;
    QString mFilter;
    bool mHex = false;
    // Without a filter the rows are the traffic's numbers mFirst to mEnd - 1; with
    // one, those of mNumbers, and mEnd is where the filter has looked up to.
    qint64 mFirst = 0;
    qint64 mEnd = 0;
    std::deque<qint64> mNumbers;
    QFont mFixedFont;
};
