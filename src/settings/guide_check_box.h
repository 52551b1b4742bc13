#pragma once

#include <QCheckBox>

// The guide's checkbox: laid out and hit as the style's own, its box drawn by us with an outline
// that reads on the guide's light and dark looks alike (a desktop style draws it in shades of
// the window that vanish on a dark one).
class GuideCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit GuideCheckBox(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
