#pragma once

#include "history/clip_item.h"

#include <QWidget>
#include <functional>
#include <optional>

class PinBadge;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QAbstractButton;

// The card, in the panel's light or dark look, that edits a pinned text: its text, an optional name of at
// most 20 characters and a palette colour. Nothing reaches the item before Save.
class PinEditor : public QWidget
{
    Q_OBJECT
public:
    using SaveAction
        = std::function<void(const QString &text, const QString &name, const std::optional<QString> &color)>;

    PinEditor(
        const ClipItem &item, SaveAction onSave, std::function<void()> onCancel, QWidget *parent = nullptr);

    QString text() const;
    QString label() const;
    const std::optional<QString> &color() const { return m_color; }
    void setColor(const std::optional<QString> &color);
    // Whether the card is dark, as the panel it sits in is.
    bool isDark() const { return m_dark; }

    QLineEdit *nameField() const { return m_nameField; }
    QPlainTextEdit *textEditor() const { return m_textEditor; }
    QLabel *counter() const { return m_counter; }
    QToolButton *clearButton() const { return m_clearButton; }
    PinBadge *preview() const { return m_preview; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The swatch titled "Grey" first, then one per palette entry.
    QList<QAbstractButton *> swatches() const { return m_swatches; }

    void save();
    void cancel();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Swatch;

    QWidget *buildNameField();
    QWidget *buildColorRow();
    QWidget *buildButtonRow();
    void labelChanged();
    void refresh();

    SaveAction m_onSave;
    std::function<void()> m_onCancel;
    std::optional<QString> m_color;
    QLineEdit *m_nameField = nullptr;
    QPlainTextEdit *m_textEditor = nullptr;
    QLabel *m_counter = nullptr;
    QToolButton *m_clearButton = nullptr;
    PinBadge *m_preview = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<QAbstractButton *> m_swatches;
    bool m_dark = true;
};
