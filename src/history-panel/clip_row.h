#pragma once

#include "app/clip_item.h"

#include <QImage>
#include <QWidget>
#include <functional>

class ActionTile;
class PinBadge;
class QHBoxLayout;
class QLabel;

// One history item in the panel: kind icon, title and subtitle (or the picture with its
// subtitle), the pin name tag, and the action tiles. It keeps no state of its own: the view
// sets its selection and copied mark.
class ClipRow : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> onCopy;
        std::function<void()> onEdit;
        std::function<void()> onTogglePin;
        std::function<void()> onAddToCanvas;
    };

    ClipRow(const ClipItem &item, const QImage &image, bool selected, bool copied, Actions actions,
        QWidget *parent = nullptr);

    const ClipItem &item() const { return m_item; }
    bool isSelected() const { return m_selected; }
    void setState(bool selected, bool copied);
    // The desktop's high-contrast setting; Linux desktops have no common one to follow.
    void setIncreasedContrast(bool increased);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    PinBadge *badge() const { return m_badge; }
    QList<ActionTile *> tiles() const { return m_tiles; }

    // The named accessibility actions and what runs them; the default action picks the row.
    void setAccessibilityActions(const QStringList &names, std::function<void(const QString &)> run);
    const QStringList &accessibilityActions() const { return m_accessibilityActions; }
    void runAccessibilityAction(const QString &name);

    static constexpr double cornerRadius = 14;
    static constexpr int inset = 10;
    static constexpr int pictureHeight = 150;

Q_SIGNALS:
    void clicked();
    void hovered();
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    class Picture;

    QWidget *buildTextContent();
    QWidget *buildPictureContent(const QImage &image);
    void rebuildTiles();

    ClipItem m_item;
    Actions m_actions;
    bool m_selected = false;
    bool m_copied = false;
    bool m_increasedContrast = false;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    PinBadge *m_badge = nullptr;
    QWidget *m_tileGroup = nullptr;
    QHBoxLayout *m_tileLayout = nullptr;
    QList<ActionTile *> m_tiles;
    QStringList m_accessibilityActions;
    std::function<void(const QString &)> m_runAccessibilityAction;
};
