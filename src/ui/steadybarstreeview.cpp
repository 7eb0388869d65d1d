#include "steadybarstreeview.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyleFactory>

#include "cachedgroovestyle.h"
#include "steadyheaderview.h"

SteadyBarsTreeView::SteadyBarsTreeView(QWidget* parent) : QTreeView(parent)
{
    // Set up as QTreeView sets up its own header.
    auto* steadyHeader = new SteadyHeaderView(this);
    steadyHeader->setSectionsMovable(true);
    steadyHeader->setStretchLastSection(true);
    steadyHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setHeader(steadyHeader);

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

void SteadyBarsTreeView::verticalScrollbarValueChanged(int value)
{
    if (viewport()->underMouse()) {
        QTreeView::verticalScrollbarValueChanged(value);
        return;
    }
    // What the base does besides: more rows asked for at the end.
    if (value == verticalScrollBar()->maximum() && model() && model()->canFetchMore(rootIndex()))
        model()->fetchMore(rootIndex());
}
