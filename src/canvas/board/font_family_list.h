#pragma once

#include <QFont>
#include <QListView>
#include <optional>

class QMenu;

// The "More Fonts" list: every installed family on one scrolling list no taller than the screen,
// each named in its own face, or in the interface's face for a family that cannot write Latin.
// Faces are read as their rows come into view, a few per paint, and kept for the process, so the
// list opens at once and later openings show every face read so far straight away.
class FontFamilyList : public QListView
{
    Q_OBJECT
public:
    // New faces read per paint; the other rows wait in the interface's face for the next.
    static constexpr int facesPerPaint = 2;

    explicit FontFamilyList(const QStringList &families, QWidget *parent = nullptr);

    // At most as tall as `available` (the screen's free area) allows, scrolling the rest.
    void fitTo(const QRect &available);
    int rowHeight() const;
    // Whether the family's row is drawn in its own face now (rather than waiting for it).
    static bool faceRead(const QString &family);
    // Puts the list into `menu` as its only entry, fitted to the screen whenever it opens.
    static FontFamilyList *addTo(QMenu *menu, const QStringList &families);

    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(const QString &family);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class FontFamilyDelegate;
    // The row's face, read now when the paint's allowance lasts; none while it waits.
    std::optional<QFont> face(const QString &family);

    int m_allowance = 0;
    bool m_waiting = false;
    int m_width = 0;
};
