#include "canvas/document/canvas_settings.h"

#include "platform/defaults.h"
#include "platform/platform.h"

#include <memory>

namespace {
std::unique_ptr<CanvasSettings> &instance()
{
    static std::unique_ptr<CanvasSettings> shared;
    return shared;
}
} // namespace

CanvasSettings &CanvasSettings::shared()
{
    auto &shared = instance();
    if (!shared)
        shared.reset(new CanvasSettings());
    return *shared;
}

void CanvasSettings::resetShared()
{
    instance().reset();
}

CanvasSettings::CanvasSettings(QObject *parent)
    : QObject(parent)
    , m_solidBackground(platform().defaults->boolReading(solidBackgroundKey))
    // Only a stored flag counts: a string or number here is someone else's doing.
    , m_keepOnTop(platform().defaults->boolValue(keepOnTopKey).value_or(false))
{
}

void CanvasSettings::setSolidBackground(bool on)
{
    m_solidBackground = on;
    Q_EMIT changed();
    platform().defaults->setBool(solidBackgroundKey, on);
}

void CanvasSettings::setKeepOnTop(bool on)
{
    m_keepOnTop = on;
    Q_EMIT changed();
    platform().defaults->setBool(keepOnTopKey, on);
    if (onChange)
        onChange();
}
