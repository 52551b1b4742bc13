#pragma once

#include <QWidget>

// A still miniature of the history panel: search, a few rows, one pinned.
class MiniHistory : public QWidget
{
    Q_OBJECT
public:
    explicit MiniHistory(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
