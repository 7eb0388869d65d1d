// What leaves the Accuracy tab: the points and the deviation card as tab-separated
// text, the report as a PDF, and the form of the report's details. Each write that
// succeeds is said in the System Log.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>

#include <memory>

#include "../ui/prompter.h"
#include "headingswing.h"
#include "tabfield.h"
#include "tableexport.h"

namespace {

// Tabs go only between fields, so a line never ends in one; each field is written by
// tabfield::append, in the order given.
void appendFields(QByteArray& line, const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) line += '\t';
        tabfield::append(line, fields[i]);
    }
}

}  // namespace

void HeadingSwing::PushSwingExport_Action()
{
    // The list is built by the lambda handed to exportList, and only a non-empty path coming back
    // from it is logged.
    const QString path = exportList(mPage->window(), mPrompter, QStringLiteral("ZunoStudioSwing"), [this] {
        ExportedList list;
        list.trailingTabs = false;
        list.headings = {QStringLiteral("Magnetic"),  QStringLiteral("Compass"),  QStringLiteral("Deviation (E+)"),
                         QStringLiteral("SD"),        QStringLiteral("Readings"), QStringLiteral("Residual (E+)"),
                         QStringLiteral("Taken")};
        // The points are copied into shared ownership so that appendRow, which may run after this
        // lambda returns, writes the points as they were when the list was made, whatever later
        // happens to mSet.
        const auto points = std::make_shared<std::vector<swing::Point>>(mSet.points);
        const swing::Fit f = fit();
        // The residual column stays empty unless the fit succeeded and spare() is positive;
        // otherwise each row gets an empty field there.
        const bool withResiduals = f.ok() && f.spare() > 0;
        // residuals() gives exactly one value per point in the same order, so row indexes both
        // vectors alike.
        const auto r = std::make_shared<std::vector<double>>(swing::residuals(*points, f));
        list.rows = qsizetype(points->size());
        // Copied by value so appendRow needs no pointer back to this object.
        const bool mils = mMils;
        list.appendRow = [points, r, withResiduals, mils](qsizetype row, QByteArray& line) {
            const swing::Point& p = (*points)[size_t(row)];
            // The fields follow the headings' order; a point with no valid time gets an empty last
            // field.
            appendFields(line, {swing::headingText(p.magnetic, mils), swing::headingText(p.compass, mils),
                                swing::signedNumber(p.deviation), QString::number(p.standardDeviation, 'f', 2),
                                QString::number(p.count),
                                withResiduals ? swing::signedNumber((*r)[size_t(row)]) : QString(),
                                p.takenAt.isValid() ? p.takenAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                    : QString()});
        };
        return list;
    });
    if (!path.isEmpty()) log(QStringLiteral("Saved swing points to %1").arg(QDir::toNativeSeparators(path)));
}

void HeadingSwing::PushSwingExportCard_Action()
{
    // The card is checked before any file is asked for: a non-empty refusal is shown and nothing
    // is prompted, written or logged.
    const swing::Fit f = fit();
    const swing::Summary s = swing::summarise(mSet.points, f, limitDegrees());
    const QString refusal = swing::cardRefusal(s, limitDegrees());
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    // The fit is captured by value, so the card written comes from the same fit the refusal was
    // judged on.
    const QString path = exportList(mPage->window(), mPrompter, QStringLiteral("ZunoStudioCard"), [this, f] {
        ExportedList list;
        list.trailingTabs = false;
        list.headings = {QStringLiteral("Compass"), QStringLiteral("Deviation (E+)"), QStringLiteral("Magnetic")};
        // The card rows come from the fit, at steps of cardStep() on the compass, not from the
        // measured points.
        const auto card = std::make_shared<std::vector<swing::CardRow>>(swing::cardByCompass(f, cardStep()));
        list.rows = qsizetype(card->size());
        const bool mils = mMils;
        list.appendRow = [card, mils](qsizetype row, QByteArray& line) {
            const swing::CardRow& c = (*card)[size_t(row)];
            appendFields(line, {swing::headingText(c.compass, mils), swing::signedNumber(c.deviation, 1),
                                swing::headingText(c.magnetic, mils)});
        };
        return list;
    });
    if (!path.isEmpty()) log(QStringLiteral("Saved deviation card to %1").arg(QDir::toNativeSeparators(path)));
}

void HeadingSwing::PushSwingReport_Action()
{
    QString path = mPrompter->saveFileNameOfType(QStringLiteral("ZunoStudioReport"), QStringLiteral("PDF (*.pdf)"));
    // An empty path means the dialog was cancelled: nothing is written or logged.
    if (path.isEmpty()) return;
    // The usual ending is added only to a name where nothing is: whatever is at the
    // chosen name (a file the dialog offered to replace, a folder, a FIFO) is what is
    // written or refused, never a new file beside it.
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        path += QStringLiteral(".pdf");
    QString error;
    // On failure the message carries writeReport's error text and nothing goes to the System Log.
    if (!writeReport(path, &error)) {
        mPrompter->message(
            QStringLiteral("The file %1 could not be written: %2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    log(QStringLiteral("Saved swing report to %1").arg(QDir::toNativeSeparators(path)));
}

// The form is not modal to the window: the tab goes on streaming while it is open.
void HeadingSwing::PushSwingDetails_Action()
{
    // Only one form exists at a time: it is found among the window's children by its object name
    // and brought forward rather than opened twice.
    if (auto* open = mPage->window()->findChild<QDialog*>(QStringLiteral("SwingDetailsForm"))) {
        open->raise();
        open->activateWindow();
        return;
    }
    // Parented to the window and deleted on close, so neither cancelling nor accepting leaves a
    // form behind.
    auto* form = new QDialog(mPage->window());
    form->setObjectName(QStringLiteral("SwingDetailsForm"));
    form->setWindowTitle(QStringLiteral("Swing Details"));
    form->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QFormLayout(form);
    // The helper captures form and layout by reference, which holds because it is used only within
    // this function.
    auto field = [&](const char* name, const QString& label, const QString& value, const QString& tip) {
        auto* edit = new QLineEdit(value, form);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumWidth(260);
        edit->setToolTip(tip);
        layout->addRow(label, edit);
        return edit;
    };
    QLineEdit* installation = field("EditSwingInstallation", QStringLiteral("Installation:"), mDetails.installation,
                                    QStringLiteral("The vessel, vehicle or aircraft, by name or registration"));
    QLineEdit* position = field("EditSwingPosition", QStringLiteral("Compass position:"), mDetails.position,
                                QStringLiteral("Where the module sits in it"));
    QLineEdit* place = field("EditSwingPlace", QStringLiteral("Place:"), mDetails.place,
                             QStringLiteral("Where the swing was made"));
    QLineEdit* adjuster = field("EditSwingAdjuster", QStringLiteral("Adjuster:"), mDetails.adjuster,
                                QStringLiteral("Who made the swing and signs the record"));
    auto* method = new QComboBox(form);
    method->setObjectName(QStringLiteral("PopupSwingMethod"));
    method->addItems(prefs::referenceMethods());
    // indexOf gives -1 for a stored method not in the list; the max turns that into the first
    // entry.
    method->setCurrentIndex(std::max<qsizetype>(0, prefs::referenceMethods().indexOf(mDetails.method)));
    method->setToolTip(QStringLiteral("How the magnetic references were had"));
    layout->addRow(QStringLiteral("Reference method:"), method);
    QLineEdit* due = field("EditSwingNextDue", QStringLiteral("Next swing due:"), mDetails.nextDue,
                           QStringLiteral("When the next swing is due, e.g. 2027-05-04"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, form);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, form, &QDialog::reject);
    // The widget pointers are captured by value; they belong to the form, which is alive while its
    // OK button can be pressed. The text fields are trimmed before they are stored and
    // saveDetails() is called.
    connect(buttons, &QDialogButtonBox::accepted, form, [=, this] {
        mDetails.installation = installation->text().trimmed();
        mDetails.position = position->text().trimmed();
        mDetails.place = place->text().trimmed();
        mDetails.adjuster = adjuster->text().trimmed();
        mDetails.method = method->currentText();
        mDetails.nextDue = due->text().trimmed();
        saveDetails();
        form->accept();
    });
    form->open();
}
