#include "steadybarstreeview.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyleFactory>

#include "cachedgroovestyle.h"

SteadyBarsTreeView::SteadyBarsTreeView(QWidget* parent) : QTreeView(parent)
{
    // Over a style of the view's own kind, so the bar looks as every other bar.
    if (QStyle* base = QStyleFactory::create(style()->name())) {
        auto* grooveStyle = new CachedGrooveStyle(base);
        grooveStyle->setParent(verticalScrollBar());
        verticalScrollBar()->setStyle(grooveStyle);
    }
}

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
