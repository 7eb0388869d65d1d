#pragma once
// The heading's figures as a small table in a label. A rich-text table is laid out
// afresh at each change (about a millisecond, twice a second in test mode); here the
// cells are measured once per change and drawn directly, for a fraction of that. The
// label's text is the same table as plain text, a row a line and its cells apart by
// tabs, for copying and for screen readers.
#include <QLabel>
#include <QList>
#include <QStringList>

class HeadingFiguresLabel : public QLabel {
public:
    explicit HeadingFiguresLabel(QWidget* parent = nullptr);

    // The first row is the heading row, drawn in bold. The same rows again change nothing.
    void setRows(const QList<QStringList>& rows);
    // The room the table takes, from its top left corner.
    QSize tableSize() const { return mTableSize; }

    QSize sizeHint() const override { return mTableSize; }
    QSize minimumSizeHint() const override { return mTableSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measure();
    QFont headingFont() const;

    QList<QStringList> mRows;
    QList<int> mColumnLeft;  // each column's left edge
    int mLineHeight = 0;
    QSize mTableSize;
};
