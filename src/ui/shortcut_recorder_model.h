#pragma once

#include "history/shortcut.h"

#include <QObject>
#include <optional>

struct KeyEvent;

// The state of the control that records one slot's shortcut. While recording, the global
// hot keys are suspended, so that their own combinations reach the recorder too.
class ShortcutRecorderModel : public QObject
{
    Q_OBJECT
public:
    explicit ShortcutRecorderModel(Shortcut::Slot slot, QObject *parent = nullptr);
    ~ShortcutRecorderModel() override;

    Shortcut::Slot slot() const { return m_slot; }
    const Shortcut &shortcut() const { return m_shortcut; }
    bool isRecording() const { return m_recording; }
    const std::optional<QString> &problem() const { return m_problem; }

    // The main button's text.
    QString keyLabel() const;
    // "Reset" shows while the shortcut shown differs from the slot's default.
    bool showsReset() const;

    void toggleRecording();
    void startRecording();
    void stopRecording();
    void reset();
    // A key press while recording; the recorder takes every one.
    void handleKeyDown(const KeyEvent &event);

Q_SIGNALS:
    void changed();
    // A combination that is not allowed was pressed.
    void refused();

private:
    Shortcut::Slot m_slot;
    Shortcut m_shortcut;
    bool m_recording = false;
    std::optional<QString> m_problem;
};
