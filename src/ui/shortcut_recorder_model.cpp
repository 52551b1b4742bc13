/*
 * Keeps one slot's shortcut and moves between idle and recording, emitting changed() for the view
 * to read everything again. Hot keys are suspended exactly while m_recording is true, so both are
 * switched together. A recorded combination is shown only after it has been saved.
 */
#include "ui/shortcut_recorder_model.h"

#include "platform/hot_key_center.h"
#include "platform/key_event.h"
#include "platform/key_positions.h"
#include "platform/platform.h"

namespace {

void suspendHotKeys(bool suspended)
{
    // Without a hot key centre there is nothing to suspend, and recording works all the same.
    if (HotKeyCenter *center = platform().hotKeys)
        center->setSuspended(suspended);
}

} // namespace

ShortcutRecorderModel::ShortcutRecorderModel(Shortcut::Slot slot, QObject *parent)
    : QObject(parent)
    , m_slot(slot)
    , m_shortcut(Shortcut::load(slot))
{
}

ShortcutRecorderModel::~ShortcutRecorderModel()
{
    if (m_recording)
        suspendHotKeys(false);
}

QString ShortcutRecorderModel::keyLabel() const
{
    return m_recording ? QStringLiteral("Press keys…") : m_shortcut.text();
}

bool ShortcutRecorderModel::showsReset() const
{
    return m_shortcut != Shortcut::defaultShortcut(m_slot);
}

void ShortcutRecorderModel::toggleRecording()
{
    if (m_recording)
        stopRecording();
    else
        startRecording();
}

void ShortcutRecorderModel::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    suspendHotKeys(true);
    Q_EMIT changed();
}

void ShortcutRecorderModel::stopRecording()
{
    if (!m_recording)
        return;
    m_recording = false;
    suspendHotKeys(false);
    Q_EMIT changed();
}

void ShortcutRecorderModel::reset()
{
    m_shortcut = Shortcut::defaultShortcut(m_slot);
    Shortcut::save(m_shortcut, m_slot);
    Q_EMIT changed();
}

void ShortcutRecorderModel::handleKeyDown(const KeyEvent &event)
{
    // Escape cancels: the shortcut and the last problem stay as they were.
    if (event.keyCode == MacKeyCode::Escape) {
        stopRecording();
        return;
    }
    const std::optional<Shortcut> recorded = Shortcut::fromEvent(event);
    if (!recorded) {
        // Recording goes on after a refusal, so the next press is another try.
        m_problem = QStringLiteral("Include Alt or Ctrl, for example Alt+V.");
        Q_EMIT refused();
        Q_EMIT changed();
        return;
    }
    // The hot keys come back before saving, which registers them again.
    stopRecording();
    if (Shortcut::save(*recorded, m_slot)) {
        m_shortcut = *recorded;
        m_problem.reset();
    } else {
        // The old shortcut stays in place, and recording has ended, so another try needs a new
        // click.
        m_problem = recorded->text() + QStringLiteral(" is already in use. Try another.");
    }
    // stopRecording() already emitted once, but before the outcome was known.
    Q_EMIT changed();
}
