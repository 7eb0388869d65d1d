#include "steadyheaderview.h"

SteadyHeaderView::SteadyHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void SteadyHeaderView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& connection : std::as_const(mModelConnections)) disconnect(connection);
    mModelConnections.clear();
    sectionsMayHaveChanged();
    QHeaderView::setModel(model);
    if (!model) return;
    const auto changed = [this] { sectionsMayHaveChanged(); };
    mModelConnections = {
        connect(model, &QAbstractItemModel::headerDataChanged, this, changed),
        connect(model, &QAbstractItemModel::columnsInserted, this, changed),
        connect(model, &QAbstractItemModel::columnsRemoved, this, changed),
        connect(model, &QAbstractItemModel::columnsMoved, this, changed),
        connect(model, &QAbstractItemModel::layoutChanged, this, changed),
        connect(model, &QAbstractItemModel::modelReset, this, changed),
    };
}

void SteadyHeaderView::setRootIndex(const QModelIndex& index)
{
    sectionsMayHaveChanged();
    QHeaderView::setRootIndex(index);
}

void SteadyHeaderView::reset()
{
    sectionsMayHaveChanged();
    QHeaderView::reset();
}

void SteadyHeaderView::doItemsLayout()
{
    // With nothing changed and the sections in step with the model's columns, the
    // layout would only fit the sections to the width again and repaint the header.
    if (!mSectionsMayHaveChanged && model() &&
        count() == model()->columnCount(rootIndex())) {
        updateGeometries();
        return;
    }
    mSectionsMayHaveChanged = false;
    QHeaderView::doItemsLayout();
}

void SteadyHeaderView::updateGeometries()
{
    // With a stretched last section QHeaderView fits the sections to the width again
    // and repaints the header, each time its view lays out the rows.
    if (!mSectionsMayHaveChanged && width() == mFittedWidth && count() == mFittedCount) return;
    mFittedWidth = width();
    mFittedCount = count();
    QHeaderView::updateGeometries();
}
