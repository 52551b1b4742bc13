/*
 * Keeps the shared canvas preferences in memory, loaded from the user defaults, and tells
 * observers when one really changes.
 */
#include "canvas/document/canvas_settings.h"

#include "platform/defaults.h"
#include "platform/platform.h"

CanvasSettings::CanvasSettings(QObject *parent)
    : QObject(parent)
    , m_solidBackground(platform().defaults->boolValue(solidBackgroundKey).value_or(false))
{
}

CanvasSettings &CanvasSettings::shared()
{
    static CanvasSettings *settings = new CanvasSettings;
    return *settings;
}

void CanvasSettings::setSolidBackground(bool solid)
{
    platform().defaults->setBool(solidBackgroundKey, solid);
    if (m_solidBackground == solid)
        return;
    // Assigned before the signal, so a slot that reads solidBackground() gets the new value.
    m_solidBackground = solid;
    Q_EMIT changed();
}
