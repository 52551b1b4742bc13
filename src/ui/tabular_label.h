#pragma once

#include <QLabel>

// A one-line label whose digits all take one width, so a changing count keeps its place; it is
// at least `minimumWidth` wide and centres its text.
class TabularLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TabularLabel(int minimumWidth, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_minimumWidth;
};
