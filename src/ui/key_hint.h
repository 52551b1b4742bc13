#pragma once

#include <QWidget>

class QLabel;

// A key cap with a word after it, as in the panel's bottom bar ("Return paste"). Both texts are
// shown as given and take the font and colour of their surroundings.
class KeyHint : public QWidget
{
    Q_OBJECT
public:
    KeyHint(const QString &key, const QString &label, QWidget *parent = nullptr);

    QString key() const;
    QString label() const;
    // The cap grows with its text.
    QWidget *cap() const;

private:
    class KeyCap;

    KeyCap *m_cap = nullptr;
    QLabel *m_label = nullptr;
};
