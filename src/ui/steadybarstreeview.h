#pragma once
// A QTreeView whose horizontal scroll bar is not repainted each time the rows are laid
// out again. QAbstractScrollArea raises the horizontal scroll bar's container and then
// the vertical one's whenever it lays out its children: on every layout of the rows
// and, queued, on every change of a bar's range. Raising a widget that is not on top
// repaints it, so with both bars shown both were repainted for every batch of new
// rows, though only the vertical one changes with them. Stacked with the horizontal
// one on top before each such layout, raising it again is a no-op.
//
// Rows streaming in also repaint the vertical bar, whose slider they move: its groove
// is copied from a picture (CachedGrooveStyle) rather than filled again. The header,
// which they leave as it was, is not repainted with each layout (SteadyHeaderView).
//
// And a scroll by new rows asks the window system where the pointer is only when the
// pointer is over the rows: QAbstractItemView asks at every scroll, to find the item
// under it, and on X11 that is a round trip to the server ten times a second.
#include <QTreeView>

class SteadyBarsTreeView : public QTreeView {
public:
    explicit SteadyBarsTreeView(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void updateGeometries() override;
    void verticalScrollbarValueChanged(int value) override;

private:
    void keepHorizontalBarOnTop();
};
