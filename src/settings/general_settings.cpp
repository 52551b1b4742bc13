/*
 * Builds the General page, whose controls mirror state kept elsewhere: the login item, the paste
 * permission and the history shortcut. The constructor reads them once. After that showEvent
 * re-reads the login item and the permission, activation of the application re-reads the
 * permission, and a notification renews the shortcut's text. The login box both shows and changes
 * its state, so m_syncingLogin marks a tick set by code, which launchAtLoginChanged lets pass
 * without registering anything.
 */
#include "settings/general_settings.h"

#include "history/shortcut.h"
#include "platform/accessibility_trust.h"
#include "platform/login_item.h"
#include "platform/notification_center.h"
#include "platform/platform.h"
#include "platform/system_settings.h"
#include "platform/tray.h"
#include "settings/erase_all.h"
#include "settings/settings_form.h"
#include "settings/update_settings.h"
#include "settings/updates.h"
#include "ui/launcher_texts.h"
#include "ui/text_styles.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QUrl loginItemsPane(
    QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"));

LoginItem::Status loginStatus()
{
    return platform().loginItem->status();
}
} // namespace

GeneralSettings::GeneralSettings(SettingsServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    QVBoxLayout *page = SettingsForm::page(this);

    QGroupBox *login = SettingsForm::section(page);
    auto *loginLayout = new QVBoxLayout(login);
    m_launchAtLogin = new QCheckBox(QStringLiteral("Open Tavelko when you log in"));
    // Set before the handler is connected, so showing the current state does not register or
    // unregister anything.
    m_launchAtLogin->setChecked(loginStatus() == LoginItem::Status::Enabled);
    connect(m_launchAtLogin, &QCheckBox::toggled, this, &GeneralSettings::launchAtLoginChanged);
    loginLayout->addWidget(m_launchAtLogin);
    m_approvalRow = new QWidget();
    auto *approval = new QHBoxLayout(m_approvalRow);
    approval->setContentsMargins(0, 0, 0, 0);
    approval->addWidget(SettingsForm::footnote(
        QStringLiteral("Your desktop needs you to allow Tavelko in its startup applications.")));
    approval->addStretch();
    auto *openLoginItems = new QPushButton(QStringLiteral("Open Startup Applications"));
    connect(
        openLoginItems, &QPushButton::clicked, this, [] { platform().systemSettings->open(loginItemsPane); });
    approval->addWidget(openLoginItems);
    loginLayout->addWidget(m_approvalRow);
    m_loginFailure = SettingsForm::footnote({});
    m_loginFailure->setObjectName(QStringLiteral("loginFailure"));
    loginLayout->addWidget(m_loginFailure);
    // The row must already be in the layout, and so have a parent: making a parentless widget
    // visible would open it as a window of its own.
    setLoginProblem(loginStatus() == LoginItem::Status::RequiresApproval);
    m_loginFailure->hide();
    // Created empty because its text depends on the tray and the shortcut; updateLivesIn writes it
    // now and after each shortcut change.
    m_livesIn = SettingsForm::footer(page, {});
    m_livesIn->setObjectName(QStringLiteral("livesIn"));
    updateLivesIn();
    // The shortcut named follows the recorder while the window is open.
    m_shortcutsObserver
        = platform().notifications->addObserver(Notifications::shortcutsChanged, [this] { updateLivesIn(); });

    QGroupBox *erase = SettingsForm::section(page);
    auto *eraseLayout = new QHBoxLayout(erase);
    auto *eraseButton = new QPushButton(QStringLiteral("Erase All Tavelko Data…"));
    connect(eraseButton, &QPushButton::clicked, this, [] { EraseAll::confirm(); });
    eraseLayout->addWidget(eraseButton);
    eraseLayout->addStretch();
    SettingsForm::footer(page,
        QStringLiteral(
            "Removes your whole history including pins, and all settings. Saved canvas files stay where "
            "they are."));

    QGroupBox *pasting = SettingsForm::section(page, QStringLiteral("Pasting"));
    QFormLayout *pastingRows = SettingsForm::rows(pasting);
    auto *autoPasteField = new QWidget();
    auto *field = new QHBoxLayout(autoPasteField);
    field->setContentsMargins(0, 0, 0, 0);
    m_autoPasteOn = new QWidget();
    auto *on = new QHBoxLayout(m_autoPasteOn);
    on->setContentsMargins(0, 0, 0, 0);
    on->setSpacing(4);
    on->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 16));
    on->addWidget(new QLabel(QStringLiteral("On")));
    m_turnOnAutoPaste = new QPushButton(QStringLiteral("Turn On…"));
    // The permission is read again straight after the request. If it is granted only later, the
    // next activation of the application or showing of the tab picks it up.
    connect(m_turnOnAutoPaste, &QPushButton::clicked, this, [this] {
        if (m_services.requestAccessibilityTrust)
            m_services.requestAccessibilityTrust();
        refreshAutoPaste();
    });
    // Where nothing done while the program runs can turn it on, no button pretends to.
    m_autoPasteOff = new QLabel(QStringLiteral("Off"));
    m_autoPasteOff->setObjectName(QStringLiteral("autoPasteOff"));
    field->addStretch();
    field->addWidget(m_autoPasteOn);
    field->addWidget(m_turnOnAutoPaste);
    field->addWidget(m_autoPasteOff);
    pastingRows->addRow(QStringLiteral("Auto paste"), autoPasteField);
    m_autoPasteFootnote = SettingsForm::footnote({});
    pastingRows->addRow(m_autoPasteFootnote);

    // The section is left out entirely when no updates are offered. This is decided once, while
    // the page is built.
    if (Updates::shared().offersUpdates()) {
        QGroupBox *updates = SettingsForm::section(page, QStringLiteral("Updates"));
        auto *updatesLayout = new QVBoxLayout(updates);
        updatesLayout->addWidget(
            new UpdateSettings(Updates::shared(), Updates::shared().automaticallyDownloads()));
    }
    page->addStretch();

    // updateAutoPaste works from m_autoPaste, so the permission is read first. Its widgets have
    // all been placed in layouts by now, which keeps them from appearing as separate windows.
    m_autoPaste = platform().accessibility->isTrusted();
    updateAutoPaste();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Coming back from another application is a moment when the permission may have changed,
        // so the row is renewed without the tab being shown again.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refreshAutoPaste();
        });
    }
}

GeneralSettings::~GeneralSettings()
{
    // The callback holds this widget and must not outlive it; a notification centre already gone
    // needs no removal.
    if (platform().notifications)
        platform().notifications->removeObserver(m_shortcutsObserver);
}

void GeneralSettings::updateLivesIn()
{
    // Only the opening depends on the tray. Without one, the sentence also says how to reach the
    // menu, worded by whether the launcher entry is installed. Both forms end with the shortcut as
    // currently stored, loaded afresh on each call.
    m_livesIn->setText(
        (Tray::isAvailable() ? QStringLiteral("Tavelko lives in the tray. Press ")
                             : QStringLiteral("Tavelko runs in the background: ")
                    + LauncherTexts::reachMenu(QStringLiteral("it"), Tray::launcherEntryInstalled())
                    + QStringLiteral(". Press "))
        + Shortcut::load(Shortcut::Slot::History).text() + QStringLiteral(" anytime to open your history."));
}

void GeneralSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshStatus();
}

void GeneralSettings::refreshStatus()
{
    // Only Enabled counts as on; a login item still waiting for approval leaves the box unticked
    // here.
    setLaunchAtLogin(loginStatus() == LoginItem::Status::Enabled);
    refreshAutoPaste();
}

void GeneralSettings::refreshAutoPaste()
{
    m_autoPaste = platform().accessibility->isTrusted();
    updateAutoPaste();
}

void GeneralSettings::updateAutoPaste()
{
    // Exactly one of the three widgets is visible: On when trusted, the button when not trusted
    // but changeable, Off otherwise. The footnote depends on trust alone, so the button and Off
    // share the same explanation.
    const bool canTurnOn = platform().accessibility->canChange();
    m_autoPasteOn->setVisible(m_autoPaste);
    m_turnOnAutoPaste->setVisible(!m_autoPaste && canTurnOn);
    m_autoPasteOff->setVisible(!m_autoPaste && !canTurnOn);
    m_autoPasteFootnote->setText(m_autoPaste
            ? QStringLiteral("Picking an item pastes it straight into the app you're using.")
            : QStringLiteral(
                "Lets Tavelko paste for you. It needs an X11 session that lets programs type (XTEST), "
                "where it turns on by itself."));
}

void GeneralSettings::setLaunchAtLogin(bool enabled)
{
    // This check also guards the flag. setChecked emits nothing when the value is unchanged, so
    // m_syncingLogin would stay set and the user's next click would be swallowed.
    if (m_launchAtLogin->isChecked() == enabled)
        return;
    // The change comes from the real state: the toggle's handler lets it pass.
    m_syncingLogin = true;
    // toggled runs launchAtLoginChanged before this call returns, and that clears the flag.
    m_launchAtLogin->setChecked(enabled);
}

void GeneralSettings::setLoginProblem(bool shown)
{
    m_approvalRow->setVisible(shown);
}

void GeneralSettings::launchAtLoginChanged(bool enable)
{
    // The flag is good for one change only: it is cleared here so that the next click counts as
    // the user's.
    if (m_syncingLogin) {
        m_syncingLogin = false;
        return;
    }
    LoginItem &item = *platform().loginItem;
    // Both calls give back an optional error text, and an empty one means success. Success can
    // still leave the item waiting for approval, so the status is asked again below.
    const auto error = enable ? item.registerItem() : item.unregisterItem();
    if (!error) {
        m_loginFailure->hide();
        setLoginProblem(item.status() == LoginItem::Status::RequiresApproval);
        return;
    }
    // Puts the box back to the real state. If registering failed and the item is not enabled, the
    // box the user just ticked is unticked, and the nested toggled signal is let pass by the flag.
    setLaunchAtLogin(item.status() == LoginItem::Status::Enabled);
    // Approval is never what failed here; the row stays for the status that asks for it.
    setLoginProblem(item.status() == LoginItem::Status::RequiresApproval);
    m_loginFailure->setText(QStringLiteral("Tavelko couldn't be set to open at login: ") + *error);
    // The message speaks of turning the setting on, so it is shown only for that. After a failed
    // attempt to turn it off, the box going back is the only sign.
    m_loginFailure->setVisible(enable);
}
