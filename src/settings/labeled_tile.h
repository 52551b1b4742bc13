#pragma once

#include <QWidget>

// A key tile holding a symbol, with a title and a caption under it.
class LabeledTile : public QWidget
{
    Q_OBJECT
public:
    LabeledTile(const QString &symbol, const QString &title, const QString &caption, bool accent,
        QWidget *parent = nullptr);
};
