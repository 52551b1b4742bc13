#pragma once

#include "canvas/board/text_style_rules.h"
#include "canvas/model/canvas_item.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CanvasStore;
class QAbstractButton;
class QMenu;
class QToolButton;
class TextColorWell;

// The contextual bar of a selected text box: font, size, bold, italic, colour, alignment and
// delete. Each style change is one named undo step through the store, which refits the box; the
// colour well's changes gather into one step per burst.
class TextStyleBar : public QWidget
{
    Q_OBJECT
public:
    TextStyleBar(const CanvasItem &item, CanvasStore *store, QWidget *parent = nullptr);

    // The text box as the store has it now; the controls are updated in place.
    void setItem(const CanvasItem &item);
    // Draws the bar and its controls at `scale` of their natural size, hit areas and labels
    // included, as the item bars are in a narrow window.
    void setScale(double scale);
    double scale() const { return m_scale; }
    // The width at scale 1 with the labels it shows now.
    int naturalWidth() const;

    QToolButton *fontButton() const { return m_font; }
    QToolButton *sizeButton() const { return m_size; }
    TextColorWell *colorWell() const { return m_well; }
    // The font menu, built with its families on first use.
    QMenu *fontMenu();
    // The toggles in order: bold, italic, then one per alignment.
    const QList<QAbstractButton *> &toggles() const { return m_toggles; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addControl(QWidget *control);
    void fitToScale();
    void apply(const TextStyleRules::Action &action);
    void fillFontMenu();
    void refresh();
    bool light() const;

    CanvasItem m_item;
    QPointer<CanvasStore> m_store;
    QToolButton *m_font = nullptr;
    QToolButton *m_size = nullptr;
    QMenu *m_fontMenu = nullptr;
    TextColorWell *m_well = nullptr;
    QList<QAbstractButton *> m_toggles;
    // The controls of fixed size with that size at scale 1; the menu buttons size themselves.
    QList<std::pair<QWidget *, QSize>> m_controls;
    double m_scale = 1;
};
