#pragma once

#include "history/shortcut.h"

#include <QWidget>

class QLabel;
class QPushButton;
class ShortcutRecorderModel;

// The button that shows a global shortcut and records a new one after a click, with a
// "Reset" link back to the default and the problem of the last key press under it.
class ShortcutRecorder : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutRecorder(Shortcut::Slot slot, QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    ShortcutRecorderModel &model() const { return *m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void update();

    ShortcutRecorderModel *m_model;
    QPushButton *m_button;
    QPushButton *m_reset;
    QLabel *m_problem;
    bool m_monitoring = false;
};
