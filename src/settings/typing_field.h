#pragma once

#include <QWidget>

// A still text field with a line being typed and the caret after it.
class TypingField : public QWidget
{
    Q_OBJECT
public:
    explicit TypingField(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
