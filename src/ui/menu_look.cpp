/*
 * Gives menus a palette and one shared proxy style, which passes drawing to the desktop's style
 * and adds lighter edges where the palette's window colour is dark. The style decides from the
 * palette at each draw, so the same instance serves light and dark menus.
 */
#include "ui/menu_look.h"

#include "platform/symbol_images.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace {

constexpr float edgeOpacity = 0.3f;
constexpr float checkBoxEdgeOpacity = 0.6f;

class MenuEdgeStyle : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of its base style, so it gets a fresh instance of the same name
    // rather than the application's own.
    MenuEdgeStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
    }

    // A border of its own, where the style may draw its edge within the panel's fill.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_MenuPanelWidth ? std::max(value, 1) : value;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        // The style outlines a check box a shade darker than the panel: on a dark menu an
        // unchecked box vanishes, so it gets an edge in the text's colour.
        if (element == PE_IndicatorCheckBox && option->palette.color(QPalette::Window).lightness() < 128) {
            // The normal box is drawn first, so its check mark stays and only the edge is painted
            // over it.
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            QColor edge = option->palette.color(QPalette::WindowText);
            edge.setAlphaF(checkBoxEdgeOpacity);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setPen(QPen(edge, 1));
            painter->setBrush(Qt::NoBrush);
            // A one-pixel pen draws a QRect one pixel past its right and bottom, hence the -1 to
            // stay inside.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        if (element != PE_FrameMenu || option->palette.color(QPalette::Window).lightness() >= 128) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QColor edge = option->palette.color(QPalette::WindowText);
        edge.setAlphaF(edgeOpacity);
        painter->save();
        painter->setPen(QPen(edge, 0));
        painter->setBrush(Qt::NoBrush);
        // Centres the line on the outermost pixels: a panel 100 wide is outlined from 0.5 to 99.5.
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
};

QStyle *menuEdgeStyle()
{
    // QWidget::setStyle takes no ownership, so the application owns the style; the QPointer turns
    // null when it is destroyed, and the next call makes another.
    static QPointer<QStyle> style;
    if (!style) {
        style = new MenuEdgeStyle();
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void setMenuLook(QMenu *menu, const QPalette &palette)
{
    // A menu that is shown again keeps its style and skips the cost of setting it; the palette is
    // set each time.
    if (menu->style() != menuEdgeStyle())
        menu->setStyle(menuEdgeStyle());
    menu->setPalette(palette);
}

void takeWindowLook(QMenu *menu, const QWidget *over)
{
    if (over)
        setMenuLook(menu, over->window()->palette());
}

QIcon menuIcon(const QString &symbolName, const QPalette &palette)
{
    return SymbolImages::icon(
        symbolName, palette.color(QPalette::Text), palette.color(QPalette::HighlightedText));
}
