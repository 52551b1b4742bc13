#pragma once

#include "history-panel/clip_row_rules.h"
#include "history/clip_item.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class ActionTile;
class BusySpinner;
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
    // Runs a tile's action on the row's item.
    using ActionHandler = std::function<void(RowAction)>;

    // A picture item with a picture gets its box at once and shows the picture once
    // setPicture() gives it; without one (none), the row has only its meta line.
    ClipRow(const ClipItem &item, const std::optional<QImage> &picture, bool selected, bool copied,
        ActionHandler onAction, QWidget *parent = nullptr);

    const ClipItem &item() const { return m_item; }
    bool isSelected() const { return m_selected; }
    bool hasPictureBox() const { return m_picture != nullptr; }
    void setState(bool selected, bool copied);
    void setPicture(const QImage &image);
    // The picture box waits for its picture, and shows that it is coming.
    bool pictureComing() const;
    BusySpinner *comingSpinner() const;
    // The relative date in the subtitle, as of now.
    void refreshSubtitle();

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    PinBadge *badge() const { return m_badge; }
    QList<ActionTile *> tiles() const { return m_tiles; }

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
    QWidget *buildPictureContent(const std::optional<QImage> &picture);
    void rebuildTiles();

    ClipItem m_item;
    ActionHandler m_onAction;
    bool m_selected = false;
    bool m_copied = false;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    PinBadge *m_badge = nullptr;
    Picture *m_picture = nullptr;
    QWidget *m_tileGroup = nullptr;
    QHBoxLayout *m_tileLayout = nullptr;
    QList<ActionTile *> m_tiles;
};
