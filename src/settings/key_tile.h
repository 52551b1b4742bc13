#pragma once

#include <QWidget>

// A large key cap holding any content, tinted with the accent when accent is on.
class KeyTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int side = 104;
    static constexpr double radius = 26;

    KeyTile(bool accent, QWidget *content, QWidget *parent = nullptr);

    bool accent() const { return m_accent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_accent;
};

// Paints the soft shadows of the key tiles inside it, under them: a tile's shadow reaches
// past the tile, and its content casts none.
class KeyTileShadows : public QWidget
{
    Q_OBJECT
public:
    explicit KeyTileShadows(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
