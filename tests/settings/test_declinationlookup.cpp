// The declination look-up dialog itself (its fields, the text it shows as the user
// types, Use offered only while there is a declination to use) and the real prompter
// that shows it modally; then "Look up…" on the Configuration tab: what it sends, what
// it remembers, where the declination in force came from, and when it can be used.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "prefs/placefile.h"
#include "settings/declinationlookup.h"
#include "settings/northreference.h"
#include "ui/qtprompter.h"
#include "windowfixture.h"

namespace {
const fieldlookup::Entry kStart{"", "", "0", "2026-07-02"};

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
    if (text.isEmpty()) edit->del();
}

// Answers the modal dialog the prompter shows, once it is up.
void whenShown(const std::function<void(DeclinationLookup&)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<DeclinationLookup*>(QApplication::activeModalWidget());
        if (!dialog) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<DeclinationLookup*>(w); d && d->isVisible()) dialog = d;
        }
        QVERIFY(dialog);
        act(*dialog);
    });
}
}  // namespace

class TestDeclinationLookup : public QObject {
    Q_OBJECT
private slots:
    void dialogFollowsTheFields();
    void dialogOpensWithItsStart();
    void prompterShowsTheDialog();
    void useSendsAsTyped();
    void notSentOnAHeldLine();
    void followsTheModuleControls();
    void originOfTheDeclination();
};

void TestDeclinationLookup::dialogFollowsTheFields()
{
    DeclinationLookup dialog(kStart);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Look up declination"));
    QCOMPARE(dialog.StaticLookupResult->text(), QStringLiteral("Type the place's latitude and longitude."));
    QVERIFY(!dialog.PushLookupUse->isEnabled());

    typeInto(dialog.EditLookupLatitude, "52 31.2 N");
    QCOMPARE(dialog.StaticLookupResult->text(), QStringLiteral("No longitude given."));
    QVERIFY(!dialog.PushLookupUse->isEnabled());
    typeInto(dialog.EditLookupLongitude, "13 24.6 E");
    typeInto(dialog.EditLookupHeight, "35");
    const fieldlookup::Entry berlin{"52 31.2 N", "13 24.6 E", "35", "2026-07-02"};
    QCOMPARE(dialog.entry(), berlin);
    QCOMPARE(dialog.StaticLookupResult->text(), fieldlookup::resultText(fieldlookup::lookUp(berlin)));
    QVERIFY(dialog.StaticLookupResult->text().endsWith(QStringLiteral("Use sets the declination to 5.1.")));
    QVERIFY(dialog.PushLookupUse->isEnabled());

    // A date that is none: the reason, and no Use.
    typeInto(dialog.EditLookupDate, "2026-02-30");
    QCOMPARE(dialog.StaticLookupResult->text(),
             QStringLiteral("\"2026-02-30\" is no date; write year-month-day, e.g. 2026-03-01."));
    QVERIFY(!dialog.PushLookupUse->isEnabled());
    // At the pole there is a field but no declination to use.
    typeInto(dialog.EditLookupDate, "2026-07-02");
    typeInto(dialog.EditLookupLatitude, "90 S");
    QVERIFY(dialog.StaticLookupResult->text().contains(QStringLiteral("undefined at a geographic pole")));
    QVERIFY(!dialog.PushLookupUse->isEnabled());
    typeInto(dialog.EditLookupLatitude, "52 31.2 N");
    QVERIFY(dialog.PushLookupUse->isEnabled());

    // Use is the default button: Enter in a field uses.
    QVERIFY(dialog.PushLookupUse->isDefault());
    dialog.PushLookupUse->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestDeclinationLookup::dialogOpensWithItsStart()
{
    const fieldlookup::Entry start{"S 33 52.2", "151 12.6 E", "58", "2026-12-24"};
    DeclinationLookup dialog(start);
    QCOMPARE(dialog.EditLookupLatitude->text(), start.latitude);
    QCOMPARE(dialog.EditLookupLongitude->text(), start.longitude);
    QCOMPARE(dialog.EditLookupHeight->text(), start.height);
    QCOMPARE(dialog.EditLookupDate->text(), start.date);
    QCOMPARE(dialog.entry(), start);
    QVERIFY(dialog.PushLookupUse->isEnabled());
    QVERIFY(dialog.StaticLookupResult->text().startsWith(QStringLiteral("At 33.8700° S, 151.2100° E, height 58 m")));
    // Every line of a result has room without the dialog growing.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize before = dialog.size();
    QVERIFY(dialog.StaticLookupResult->heightForWidth(dialog.StaticLookupResult->width()) <=
            dialog.StaticLookupResult->height());
    typeInto(dialog.EditLookupDate, "2031-06-30");  // one line more: outside the model's years
    QVERIFY(dialog.StaticLookupResult->text().contains(QStringLiteral("valid 2025–2029")));
    QVERIFY2(dialog.StaticLookupResult->heightForWidth(dialog.StaticLookupResult->width()) <=
                 dialog.StaticLookupResult->height(),
             qPrintable(QString::number(dialog.StaticLookupResult->height())));
    QCOMPARE(dialog.size(), before);
}

void TestDeclinationLookup::prompterShowsTheDialog()
{
    QtPrompter prompter;
    whenShown([](DeclinationLookup& dialog) {
        QCOMPARE(dialog.entry(), kStart);
        typeInto(dialog.EditLookupLatitude, "40 42.8 N");
        typeInto(dialog.EditLookupLongitude, "74 0.4 W");
        dialog.PushLookupUse->click();
    });
    QCOMPARE(prompter.lookUpDeclination(kStart), std::optional<fieldlookup::Entry>({"40 42.8 N", "74 0.4 W", "0", "2026-07-02"}));

    whenShown([](DeclinationLookup& dialog) {
        typeInto(dialog.EditLookupLatitude, "40 42.8 N");
        typeInto(dialog.EditLookupLongitude, "74 0.4 W");
        dialog.PushLookupCancel->click();
    });
    QCOMPARE(prompter.lookUpDeclination(kStart), std::nullopt);

    // Use pressed while it is not offered (Enter on the default button) closes nothing.
    whenShown([](DeclinationLookup& dialog) {
        dialog.PushLookupUse->click();
        QVERIFY(dialog.isVisible());
        dialog.reject();
    });
    QCOMPARE(prompter.lookUpDeclination(kStart), std::nullopt);
}

// Use puts the declination with one decimal into the field and sends it exactly as a
// typed one: the same command, the same log line, after it has left.
void TestDeclinationLookup::useSendsAsTyped()
{
    WindowFixture f;
    f.connect();
    f.clock.fixNow(QDateTime(QDate(2026, 7, 2), QTime(10, 0)));
    ConfigurationTab& tab = *f.window->configurationTab();
    f.prompter.prepareLookup(QStringList{"52 31.2 N", "13 24.6 E", "35"});
    tab.PushDeclinationLookup->click();
    QCOMPARE(f.prompter.lookupsOpened, QList<fieldlookup::Entry>{kStart});
    QCOMPARE(tab.EditDeclination->text(), QStringLiteral("5.1"));
    QCOMPARE(f.port->takeWritten(), QByteArray("mag_dec=5.1\r"));
    QCOMPARE(f.newLog(), QStringList{"Change declination angle to 5.1 degrees."});
    // Command before its log line, as every setting.
    QCOMPARE(f.port->logRowsAtWrite.size(), 1);
    QCOMPARE(prefs::readPlace(f.prefsFolder.path()),
             std::optional<prefs::Place>({"52 31.2 N", "13 24.6 E", "35", "2026-07-02", "5.1"}));
    // The typed path gives the same bytes and line.
    f.settle();
    tab.EditDeclination->setText(QStringLiteral("5.1"));
    tab.EditDeclination_LostFocus();
    QCOMPARE(f.port->takeWritten(), QByteArray("mag_dec=5.1\r"));
    QCOMPARE(f.newLog(), QStringList{"Change declination angle to 5.1 degrees."});
    // The next look-up opens with the place, today's date.
    f.clock.fixNow(QDateTime(QDate(2026, 7, 3), QTime(0, 0)));
    f.prompter.prepareLookup(std::nullopt);
    tab.PushDeclinationLookup->click();
    QCOMPARE(f.prompter.lookupsOpened.value(1), (fieldlookup::Entry{"52 31.2 N", "13 24.6 E", "35", "2026-07-03"}));
}

// On a held line the command is given up as a typed one is: the field shows the
// module's value again and no change is logged; the place is remembered all the same.
void TestDeclinationLookup::notSentOnAHeldLine()
{
    WindowFixture f;
    f.connect();
    f.clock.fixNow(QDateTime(QDate(2026, 7, 2), QTime(10, 0)));
    ConfigurationTab& tab = *f.window->configurationTab();
    tab.EditDeclination->setText(QStringLiteral("1.0"));
    tab.RememberModuleValues();
    f.port->setHeld(true);
    f.prompter.prepareLookup(QStringList{"52 31.2 N", "13 24.6 E", "35"});
    tab.PushDeclinationLookup->click();
    QCOMPARE(tab.EditDeclination->text(), QStringLiteral("5.1"));
    QTRY_COMPARE_WITH_TIMEOUT(tab.EditDeclination->text(), QStringLiteral("1.0"), 10000);
    QCOMPARE(f.newLog(), QStringList{"Serial port ttyTEST is held up: \"mag_dec=5.1\" was not sent."});
    QCOMPARE(tab.settings().declinationOrigin.kind, DeclinationOrigin::Kind::Module);
    QVERIFY(prefs::readPlace(f.prefsFolder.path()));
}

void TestDeclinationLookup::followsTheModuleControls()
{
    WindowFixture f;
    ConfigurationTab& tab = *f.window->configurationTab();
    QCOMPARE(tab.PushDeclinationLookup->text(), QStringLiteral("Look up…"));
    QVERIFY(!tab.PushDeclinationLookup->isEnabled());
    f.connect();
    QVERIFY(tab.PushDeclinationLookup->isEnabled());
    f.window->ModuleControls(false);
    QVERIFY(!tab.PushDeclinationLookup->isEnabled());
}

// Where the declination in force came from, as the Accuracy tab and its report say it.
void TestDeclinationLookup::originOfTheDeclination()
{
    QTemporaryDir folder;
    {
        WindowFixture f(folder.path());
        f.connect();
        f.clock.fixNow(QDateTime(QDate(2026, 7, 2), QTime(10, 0)));
        ConfigurationTab& tab = *f.window->configurationTab();
        tab.settingRead(wire::Reply::Declination, "2.0");
        QCOMPARE(tab.settings().declination, QStringLiteral("2.0"));
        QCOMPARE(tab.settings().declinationOrigin.kind, DeclinationOrigin::Kind::Module);
        QCOMPARE(northreference::trueNorthText(tab.settings()), QString());  // magnetic north
        tab.RadioTrue->setChecked(true);
        QCOMPARE(northreference::trueNorthText(tab.settings()),
                 QStringLiteral("True north: declination +2.0° (east positive), as read from the module."));

        f.prompter.prepareLookup(QStringList{"52 31.2 N", "13 24.6 E", "35"});
        tab.PushDeclinationLookup->click();
        QCOMPARE(northreference::trueNorthText(tab.settings()),
                 QStringLiteral("True north: declination +5.1° (east positive), looked up from the World Magnetic "
                                "Model for 52 31.2 N, 13 24.6 E, 35 m on 2026-07-02."));
        tab.EditDeclination->setText(QStringLiteral("-3.5"));
        tab.EditDeclination_LostFocus();
        QCOMPARE(northreference::trueNorthText(tab.settings()),
                 QStringLiteral("True north: declination -3.5° (east positive), typed on the Configuration tab."));
        tab.PushConfigurationDefault->click();  // magnetic north again, declination 0.0
        QCOMPARE(tab.settings().declination, QStringLiteral("0.0"));
        QCOMPARE(tab.settings().declinationOrigin.kind, DeclinationOrigin::Kind::Default);
        QVERIFY(!tab.settings().trueNorth);
        QCOMPARE(northreference::trueNorthText(tab.settings()), QString());
        tab.RadioTrue->setChecked(true);
        QCOMPARE(northreference::trueNorthText(tab.settings()),
                 QStringLiteral("True north: declination 0.0° (east positive), set by Default."));
    }
    // A later run: the module's value is the one the last look-up set, so it came from it.
    WindowFixture f(folder.path());
    f.connect();
    ConfigurationTab& tab = *f.window->configurationTab();
    tab.RadioTrue->setChecked(true);
    QCOMPARE(northreference::trueNorthText(tab.settings()), QStringLiteral("True north: the declination is not known yet."));
    tab.settingRead(wire::Reply::Declination, "5.10");
    QCOMPARE(tab.settings().declinationOrigin,
             (DeclinationOrigin{DeclinationOrigin::Kind::LookedUp, "52 31.2 N, 13 24.6 E, 35 m", "2026-07-02"}));
    tab.settingRead(wire::Reply::Declination, "5.2");
    QCOMPARE(tab.settings().declinationOrigin.kind, DeclinationOrigin::Kind::Module);
}

QTEST_MAIN(TestDeclinationLookup)
#include "test_declinationlookup.moc"
