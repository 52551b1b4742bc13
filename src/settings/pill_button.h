#pragma once

#include <QAbstractButton>

// The guide's capsule button: accent-filled when primary, faintly tinted otherwise.
class PillButton : public QAbstractButton
{
    Q_OBJECT
public:
    PillButton(const QString &title, bool primary, QWidget *parent = nullptr);

    bool isPrimary() const { return m_primary; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    bool m_primary;
};
