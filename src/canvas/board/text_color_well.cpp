#include "canvas/board/text_color_well.h"

#include "canvas/model/canvas_colors.h"
#include "ui/appearance.h"
#include "ui/hover_name.h"
#include "ui/surface_shape.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

TextColorWell::TextColorWell(std::function<void(const QColor &)> picked, QWidget *parent)
    : QAbstractButton(parent)
    , m_picked(std::move(picked))
{
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
    HoverName::attach(this, QStringLiteral("Text colour"));
    connect(this, &QAbstractButton::clicked, this, &TextColorWell::openPanel);
}

TextColorWell::~TextColorWell()
{
    delete m_panel;
}

QColorDialog *TextColorWell::panel() const
{
    return m_panel && m_panel->isVisible() ? m_panel.data() : nullptr;
}

void TextColorWell::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    // The panel already shows a colour stored from it; moving it to the stored (truncated) value
    // would make it jump under the pointer.
    if (m_panel && hexString(m_panel->currentColor()) != hexString(color)) {
        m_following = true;
        m_panel->setCurrentColor(color);
        m_following = false;
    }
}

void TextColorWell::openPanel()
{
    if (!m_panel) {
        // A window of its own, closed by the well's destructor rather than owned by the bar.
        m_panel = new QColorDialog;
        m_panel->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
        m_panel->setWindowTitle(QStringLiteral("Text colour"));
        m_panel->setCurrentColor(m_color);
        connect(m_panel, &QColorDialog::currentColorChanged, this, [this](const QColor &color) {
            if (!m_following && m_picked)
                m_picked(color);
        });
    }
    m_panel->setPalette(windowPalette(*this));
    const QRect bar = parentWidget()
        ? QRect(parentWidget()->mapToGlobal(QPoint(0, 0)), parentWidget()->size())
        : QRect(mapToGlobal(QPoint(0, 0)), size());
    const QSize size = m_panel->sizeHint();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(bar.topLeft(), size);
    // Beside the bar, on the right when there is room, else on the left; never off the screen.
    int x = bar.right() + 12;
    if (x + size.width() > available.right())
        x = bar.left() - 12 - size.width();
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() - size.width()));
    const int y = std::clamp(
        bar.top(), available.top(), std::max(available.top(), available.bottom() - size.height()));
    m_panel->move(x, y);
    m_panel->show();
    m_panel->raise();
}

void TextColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn smaller with a bar scaled down to fit a narrow window.
    const double scale = double(width()) / sizeHint().width();
    const QRectF swatch(QRectF(rect()).center() - QPointF(12, 8) * scale, QSizeF(24, 16) * scale);
    const QPainterPath shape = continuousRoundedRect(swatch, 5 * scale);
    painter.fillPath(shape, isDown() ? m_color.darker(115) : m_color);
    const QColor primary = palette().color(QPalette::WindowText);
    painter.strokePath(continuousRoundedRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5), 5 * scale - 0.5),
        QPen(withOpacity(primary, 0.3), 1));
}

void TextColorWell::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    // The bar going away takes the panel with it at once, before the bar is deleted.
    if (m_panel)
        m_panel->hide();
}
