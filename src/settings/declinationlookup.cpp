#include "declinationlookup.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* edit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLabel* hint(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    label->setPalette(palette);
    return label;
}
}  // namespace

DeclinationLookup::DeclinationLookup(const fieldlookup::Entry& start, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DeclinationLookup"));
    setWindowTitle(QStringLiteral("Look up declination"));
    setFont(QApplication::font());

    EditLookupLatitude = edit(this, "EditLookupLatitude", start.latitude);
    EditLookupLongitude = edit(this, "EditLookupLongitude", start.longitude);
    EditLookupHeight = edit(this, "EditLookupHeight", start.height);
    EditLookupDate = edit(this, "EditLookupDate", start.date);
    EditLookupLatitude->setPlaceholderText(QStringLiteral("52 31.2 N"));
    EditLookupLongitude->setPlaceholderText(QStringLiteral("13 24.6 E"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Latitude:"), EditLookupLatitude);
    form->addRow(QStringLiteral("Longitude:"), EditLookupLongitude);
    form->addRow(QString(), hint(this, QStringLiteral("Decimal degrees, south and west negative (-33.87),\n"
                                                      "or degrees and minutes: 52 31.2 N, 13 24.6 E")));
    form->addRow(QStringLiteral("Height (m):"), EditLookupHeight);
    form->addRow(QStringLiteral("Date:"), EditLookupDate);

    StaticLookupResult = new QLabel(this);
    StaticLookupResult->setObjectName(QStringLiteral("StaticLookupResult"));
    StaticLookupResult->setWordWrap(true);
    StaticLookupResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticLookupResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for every line of a result, so the dialog does not jump as the user types.
    StaticLookupResult->setMinimumSize(440, 9 * StaticLookupResult->fontMetrics().lineSpacing());

    PushLookupUse = new QPushButton(QStringLiteral("Use"), this);
    PushLookupUse->setObjectName(QStringLiteral("PushLookupUse"));
    PushLookupUse->setDefault(true);
    PushLookupCancel = new QPushButton(QStringLiteral("Cancel"), this);
    PushLookupCancel->setObjectName(QStringLiteral("PushLookupCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PushLookupCancel);
    buttons->addWidget(PushLookupUse);

    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addSpacing(6);
    all->addWidget(StaticLookupResult, 1);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit* edit : {EditLookupLatitude, EditLookupLongitude, EditLookupHeight, EditLookupDate})
        connect(edit, &QLineEdit::textChanged, this, &DeclinationLookup::update);
    connect(PushLookupUse, &QPushButton::clicked, this, [this] {
        if (fieldlookup::moduleDeclination(mLookup)) accept();
    });
    connect(PushLookupCancel, &QPushButton::clicked, this, &QDialog::reject);
    update();
    // The first field the user has to fill, or the latitude to change.
    EditLookupLatitude->setFocus(Qt::OtherFocusReason);
}

fieldlookup::Entry DeclinationLookup::entry() const
{
    return {EditLookupLatitude->text(), EditLookupLongitude->text(), EditLookupHeight->text(), EditLookupDate->text()};
}

void DeclinationLookup::update()
{
    const fieldlookup::Entry typed = entry();
    mLookup = fieldlookup::lookUp(typed);
    // Nothing typed yet is no error: the dialog says what to do.
    const bool blank = typed.latitude.trimmed().isEmpty() && typed.longitude.trimmed().isEmpty();
    StaticLookupResult->setText(blank ? QStringLiteral("Type the place's latitude and longitude.")
                                      : fieldlookup::resultText(mLookup));
    PushLookupUse->setEnabled(fieldlookup::moduleDeclination(mLookup).has_value());
}
