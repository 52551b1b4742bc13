#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <functional>

class QColorDialog;

// The colour well of the text style bar: a swatch of the colour the text is drawn in. A click
// opens one live colour panel beside the bar (no alpha, no buttons); every colour the user picks
// there is reported at once. The panel goes with the well, so it never colours another item.
class TextColorWell : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TextColorWell(std::function<void(const QColor &)> picked, QWidget *parent = nullptr);
    ~TextColorWell() override;

    // The drawn colour; an open panel follows it without reporting it back.
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    // The panel while it is open.
    QColorDialog *panel() const;

    QSize sizeHint() const override { return QSize(34, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void openPanel();

    std::function<void(const QColor &)> m_picked;
    QColor m_color;
    QPointer<QColorDialog> m_panel;
    bool m_following = false;
};
