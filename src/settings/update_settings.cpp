/*
 * Builds a two-row form whose checkbox and button call straight into Updates, while the changed
 * signal flows back to enable or disable the button.
 */
#include "settings/update_settings.h"

#include "settings/app_version.h"
#include "settings/updates.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

UpdateSettings::UpdateSettings(Updates &updates, bool automatic, QWidget *parent)
    : QWidget(parent)
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto *installAutomatically = new QCheckBox(QStringLiteral("Install updates automatically"));
    // Set before the connection is made, so showing the stored choice does not call
    // setAutomaticInstalls, which would also turn automatic checks on.
    installAutomatically->setChecked(automatic);
    connect(installAutomatically, &QCheckBox::toggled, &updates, &Updates::setAutomaticInstalls);
    form->addRow(installAutomatically);

    auto *check = new QPushButton(QStringLiteral("Check for Updates…"));
    check->setEnabled(updates.canCheck());
    connect(check, &QPushButton::clicked, &updates, &Updates::checkForUpdates);
    // The button is the connection's context, so the lambda is dropped with it. The signal carries
    // no value, hence canCheck() is read again each time.
    connect(&updates, &Updates::changed, check, [check, &updates] { check->setEnabled(updates.canCheck()); });
    auto *field = new QWidget();
    auto *fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addStretch();
    fieldLayout->addWidget(check);
    form->addRow(QStringLiteral("Version ") + AppVersion::bundleVersionText(), field);
}
