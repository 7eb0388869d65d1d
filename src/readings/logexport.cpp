// Export of the data log and of the system log as tab-separated text, one line per
// row in the displayed order (the writing itself is tableexport's).
#include <QTreeWidget>
#include <memory>

#include "../ui/wdwmain.h"
#include "datalogfields.h"
#include "datalogmodel.h"
#include "tableexport.h"

namespace {
// Received bytes are single-byte characters (as the table shows them); the file is
// UTF-8 throughout, like the system log's texts. A control character (a tab or a line
// feed from a noisy line) would split the row into extra columns or lines, so it is
// written as the mark the table shows for it.
void appendCell(QByteArray& out, QByteArrayView text)
{
    const char* from = text.data();
    const char* const end = from + text.size();
    while (from != end) {
        const char* plain = from;
        while (plain != end && quint8(*plain) < 0x80 && !DataLogFields::isControl(*plain)) ++plain;
        out.append(from, plain - from);
        if (plain == end) break;
        const auto byte = quint8(*plain);
        if (DataLogFields::isControl(*plain)) {
            out.append(QString(DataLogFields::kControlMark).toUtf8());
        } else {
            out.append(char(0xc0 | (byte >> 6)));
            out.append(char(0x80 | (byte & 0x3f)));
        }
        from = plain + 1;
    }
}
}  // namespace

void WdwMain::PushDataLogExport_Action()
{
    DataLogModel* model = mDataLogModel;
    exportList(this, mEnv.prompter, QStringLiteral("ZunoStudioLog"), [model] {
        model->publish();  // the file holds what the table shows
        ExportedList list;
        list.headings = model->headings();
        list.rows = model->storedRowCount();
        const int columns = int(model->columns().size());
        list.appendRow = [model, columns](qsizetype row, QByteArray& line) {
            for (int c = 0; c < columns; ++c) {
                appendCell(line, model->cell(row, c));
                line += '\t';
            }
        };
        const quint64 generation = model->generation();
        list.stillThere = [model, generation] { return model->generation() == generation; };
        return list;
    });
}

void WdwMain::PushSystemLogExport_Action()
{
    QTreeWidget* log = ListSystemLog;
    exportList(this, mEnv.prompter, QStringLiteral("ZunoStudioSystemLog"), [log] {
        ExportedList list;
        const int columns = log->columnCount();
        for (int c = 0; c < columns; ++c) list.headings << log->headerItem()->text(c);
        // The rows in the order shown now (a heading click may have sorted them);
        // entries logged while the export runs do not shift this order.
        auto items = std::make_shared<QList<QTreeWidgetItem*>>();
        items->reserve(log->topLevelItemCount());
        for (int i = 0; i < log->topLevelItemCount(); ++i) items->append(log->topLevelItem(i));
        list.rows = items->size();
        list.appendRow = [items, columns](qsizetype row, QByteArray& line) {
            const QTreeWidgetItem* item = items->at(row);
            for (int c = 0; c < columns; ++c) {
                line += item->text(c).toUtf8();
                line += '\t';
            }
        };
        return list;
    });
}
