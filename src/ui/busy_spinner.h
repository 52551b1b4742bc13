#pragma once

#include <QWidget>

class QVariantAnimation;

// The small indeterminate progress indicator: twelve fading spokes turning once a second,
// only while the spinner is shown.
class BusySpinner : public QWidget
{
    Q_OBJECT
public:
    explicit BusySpinner(int side = 16, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(m_side, m_side); }
    bool turning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side;
    int m_step = 0;
    QVariantAnimation *m_turn = nullptr;
};
