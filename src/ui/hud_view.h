#pragma once

#include <QWidget>

// The heads-up card: a symbol, a title and a detail line, shown verbatim.
class HUDView : public QWidget
{
    Q_OBJECT
public:
    HUDView(const QString &symbol, const QString &title, const QString &detail, QWidget *parent = nullptr);

    static constexpr int width = 220;
    static constexpr int height = 200;
    static constexpr double cornerRadius = 28;
};
