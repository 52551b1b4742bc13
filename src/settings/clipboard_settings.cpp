/*
 * Builds the clipboard settings page and keeps it in step with the stored settings. The limit and
 * sleep controls write to the defaults directly, while pausing and the ignored applications go
 * through ClipboardMonitor. reloadFromDefaults brings the pause box and the ignored list up to
 * date at construction, at each showing and on monitorSettingsChanged. Clearing the history and
 * the pause display are left to callbacks in the services, which may be unset.
 */
#include "settings/clipboard_settings.h"

#include "history/clipboard_monitor.h"
#include "platform/defaults.h"
#include "platform/notification_center.h"
#include "platform/platform.h"
#include "settings/settings_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString historyLimitKey = QStringLiteral("historyLimit");
const QString clearAfterSleepKey = QStringLiteral("clearAfterSleep");
} // namespace

ClipboardSettings::ClipboardSettings(SettingsServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    Defaults &defaults = *platform().defaults;
    QVBoxLayout *page = SettingsForm::page(this);

    QFormLayout *keeping = SettingsForm::rows(SettingsForm::section(page));
    m_limit = new QComboBox();
    // Each entry carries its number as data as well as text: findData looks the stored limit up by
    // it, and the handler below stores it.
    for (const int limit : limits)
        m_limit->addItem(QString::number(limit), limit);
    // A stored value other than the four selects nothing.
    m_limit->setCurrentIndex(
        m_limit->findData(static_cast<int>(defaults.intValue(historyLimitKey).value_or(200))));
    // activated fires for the user's choice only, not for setCurrentIndex, so selecting the stored
    // value never writes it back.
    connect(m_limit, &QComboBox::activated, this, [this](int index) {
        platform().defaults->setInt(historyLimitKey, m_limit->itemData(index).toInt());
    });
    auto *limitField = new QWidget();
    auto *limitLayout = new QHBoxLayout(limitField);
    limitLayout->setContentsMargins(0, 0, 0, 0);
    limitLayout->addStretch();
    limitLayout->addWidget(m_limit);
    keeping->addRow(SettingsForm::titleWithSubtitle(
                        QStringLiteral("Keep recent items"), QStringLiteral("Pinned items are always kept.")),
        limitField);
    m_clearAfterSleep = new QCheckBox(QStringLiteral("Start fresh after a night's sleep"));
    // With nothing stored the box is ticked. It is set before the handler is connected, so showing
    // the default does not store it.
    m_clearAfterSleep->setChecked(defaults.boolValue(clearAfterSleepKey).value_or(true));
    connect(m_clearAfterSleep, &QCheckBox::toggled, this,
        [](bool on) { platform().defaults->setBool(clearAfterSleepKey, on); });
    keeping->addRow(m_clearAfterSleep);
    keeping->addRow(SettingsForm::footnote(
        QStringLiteral("Clears unpinned items when the computer has slept 8 hours or more.")));
    m_paused = new QCheckBox(QStringLiteral("Pause saving copies"));
    m_paused->setChecked(ClipboardMonitor::isPaused());
    connect(m_paused, &QCheckBox::toggled, this, &ClipboardSettings::pausedChanged);
    keeping->addRow(m_paused);
    SettingsForm::footer(page,
        QStringLiteral(
            "Copies from password managers are never saved, and very large text (over 1 MB) stays on your "
            "clipboard without being saved. Everything stays on this computer."));

    // Left empty here; showIgnoredApps fills it from the reload at the end of the constructor.
    m_ignoredRows = SettingsForm::rows(SettingsForm::section(page, QStringLiteral("Never save from")));

    QFormLayout *clearing = SettingsForm::rows(SettingsForm::section(page));
    auto *clear = new QPushButton(QStringLiteral("Clear History…"));
    // Nothing is cleared here: the service is asked to confirm, and without one the button does
    // nothing.
    connect(clear, &QPushButton::clicked, this, [this] {
        if (m_services.confirmClearHistory)
            m_services.confirmClearHistory();
    });
    auto *clearField = new QWidget();
    auto *clearLayout = new QHBoxLayout(clearField);
    clearLayout->setContentsMargins(0, 0, 0, 0);
    clearLayout->addStretch();
    clearLayout->addWidget(clear);
    clearing->addRow(QStringLiteral("History"), clearField);
    SettingsForm::footer(page, QStringLiteral("Pinned items are kept."));
    page->addStretch();

    // The reload touches m_paused and m_ignoredRows, so it must come after both are made.
    reloadFromDefaults();
    m_observer = platform().notifications->addObserver(
        Notifications::monitorSettingsChanged, [this] { reloadFromDefaults(); });
}

ClipboardSettings::~ClipboardSettings()
{
    // The observer's callback holds this widget, so it has to be removed before the widget goes.
    // The check covers a notification centre that is already gone.
    if (platform().notifications)
        platform().notifications->removeObserver(m_observer);
}

void ClipboardSettings::showEvent(QShowEvent *event)
{
    // The settings may have changed while the tab was hidden.
    QWidget::showEvent(event);
    reloadFromDefaults();
}

void ClipboardSettings::reloadFromDefaults()
{
    // Equal to what is stored, the toggle's handler does nothing more.
    m_paused->setChecked(ClipboardMonitor::isPaused());
    m_ignoredApps = ClipboardMonitor::ignoredApps();
    showIgnoredApps();
}

void ClipboardSettings::pausedChanged(bool paused)
{
    // A reload that ticks the box to match the stored state also arrives here. The comparison
    // stops it, so the state is set and the display shown only when the user's click differs from
    // what is stored.
    if (paused == ClipboardMonitor::isPaused())
        return;
    ClipboardMonitor::setPaused(paused);
    if (m_services.showPausedHUD)
        m_services.showPausedHUD(paused);
}

void ClipboardSettings::saveAgain(const QString &name)
{
    // Starts from the stored list, not from m_ignoredApps, so names added since the last reload
    // survive the write. removeAll also drops repeats of the name, and the list is read back
    // afterwards so the rows show what was stored.
    QStringList names = ClipboardMonitor::ignoredApps();
    names.removeAll(name);
    ClipboardMonitor::setIgnoredApps(names);
    m_ignoredApps = ClipboardMonitor::ignoredApps();
    showIgnoredApps();
}

void ClipboardSettings::showIgnoredApps()
{
    // removeRow deletes the row's widgets too, so each rebuild starts from an empty form, the hint
    // included.
    while (m_ignoredRows->rowCount() > 0)
        m_ignoredRows->removeRow(0);
    if (m_ignoredApps.isEmpty()) {
        QLabel *hint = SettingsForm::footnote(
            QStringLiteral("No apps yet. Right-click an item in your history to stop saving from its app."));
        hint->setObjectName(QStringLiteral("noIgnoredApps"));
        m_ignoredRows->addRow(hint);
        return;
    }
    for (const QString &name : std::as_const(m_ignoredApps)) {
        auto *again = new QPushButton(QStringLiteral("Save Again"));
        again->setObjectName(name);
        // The handler takes its own copy of the name, because the list that the loop refers to is
        // replaced on later reloads.
        connect(again, &QPushButton::clicked, this, [this, name] { saveAgain(name); });
        auto *field = new QWidget();
        auto *layout = new QHBoxLayout(field);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        layout->addWidget(again);
        auto *label = new QLabel(name);
        // A name containing something like <b> is shown letter for letter instead of being read as
        // rich text.
        label->setTextFormat(Qt::PlainText);
        m_ignoredRows->addRow(label, field);
    }
}
