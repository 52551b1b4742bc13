/*
 * Lays out one form section with two recorder rows and a footer; each recorder is given just its
 * slot, so the page holds no shortcut state and makes no connections.
 */
#include "settings/shortcut_settings.h"

#include "settings/settings_form.h"
#include "ui/shortcut_recorder.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

ShortcutSettings::ShortcutSettings(QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *page = SettingsForm::page(this);
    QFormLayout *rows = SettingsForm::rows(SettingsForm::section(page));
    rows->addRow(QStringLiteral("Show clipboard history"), new ShortcutRecorder(Shortcut::Slot::History));
    rows->addRow(QStringLiteral("Show canvas"), new ShortcutRecorder(Shortcut::Slot::Canvas));
    SettingsForm::footer(page,
        QStringLiteral(
            "Use Alt or Ctrl with a key (Super and Shift can be added). While Tavelko runs, the shortcut "
            "can't be typed in other apps."));
    // The stretch takes the spare height, which keeps the rows at the top.
    page->addStretch();
}
