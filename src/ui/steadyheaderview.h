#pragma once
// A horizontal header that is not repainted each time its view lays out its rows.
// QTreeView lays out its header along with its rows, and QHeaderView's layout repaints
// the whole header, as does fitting a stretched last section to the width again, which
// the view asks for with every layout too, though new rows change nothing in the
// header. This one is laid out, and its sections fitted, in full
// only when what its sections show may have changed since its last full layout: a new
// model or root, a reset, a change of the model's layout, of its columns or of their
// header data, a section count out of step with the model's, or (for the fitting) a
// new width.
#include <QHeaderView>

class SteadyHeaderView : public QHeaderView {
public:
    explicit SteadyHeaderView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setRootIndex(const QModelIndex& index) override;
    void reset() override;
    void doItemsLayout() override;

protected:
    void updateGeometries() override;

private:
    void sectionsMayHaveChanged() { mSectionsMayHaveChanged = true; }

    bool mSectionsMayHaveChanged = true;
    int mFittedWidth = -1;  // the width the sections were last fitted to
    int mFittedCount = -1;
    QList<QMetaObject::Connection> mModelConnections;
};
