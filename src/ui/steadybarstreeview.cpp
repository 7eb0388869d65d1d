#include "steadybarstreeview.h"

#include <QEvent>
#include <QScrollBar>

bool SteadyBarsTreeView::event(QEvent* event)
{
    // The queued layout after a change of a bar's range arrives as a slot call.
    if (event->type() == QEvent::MetaCall || event->type() == QEvent::LayoutRequest) keepHorizontalBarOnTop();
    return QTreeView::event(event);
}

void SteadyBarsTreeView::updateGeometries()
{
    keepHorizontalBarOnTop();
    QTreeView::updateGeometries();
}

void SteadyBarsTreeView::keepHorizontalBarOnTop()
{
    QWidget* horizontal = horizontalScrollBar()->parentWidget();
    QWidget* vertical = verticalScrollBar()->parentWidget();
    // Put under the horizontal one, the vertical bar's container is repainted, as the
    // layout's raise would repaint it anyway.
    if (horizontal && vertical && horizontal != this && horizontal->parentWidget() == this &&
        vertical->parentWidget() == this && horizontal->isVisible() && vertical->isVisible())
        vertical->stackUnder(horizontal);
}
