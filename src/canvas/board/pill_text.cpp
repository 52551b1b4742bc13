/*
 * Breaks a text into lines that fit the board and draws them, with the size hint, the surface's
 * shape and the painting all asking lines() so that they agree. The lines are worked out afresh on
 * each request from the board's current width. A board resize arrives through an event filter that
 * marks the layouts stale, and the widget's own resize then picks the shape.
 */
#include "canvas/board/pill_text.h"

#include "ui/glass_surface.h"
#include "ui/text_styles.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

QStringList wrappedLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read, as it decides where the line
        // ends. Room of zero or less, on a very narrow board, becomes 1.
        line.setLineWidth(std::max(1, width));
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

PillText::PillText(const QString &text, QWidget *board)
    : m_text(text)
    , m_board(board)
{
    setFont(systemFont(12, QFont::Medium));
    if (board)
        board->installEventFilter(this);
}

void PillText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QStringList PillText::lines() const
{
    // Each side loses 14 + 14, so a board 400 wide leaves 344 for the words. Once the board is
    // gone the width is practically unlimited.
    const int room = m_board ? m_board->width() - 2 * (edge + padding) : QWIDGETSIZE_MAX;
    return wrappedLines(m_text, font(), room);
}

QSize PillText::sizeHint() const
{
    const QStringList shown = lines();
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString &line : shown)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Three lines with a spacing of 15 give 45 + 16 = 61; one line or none keeps 32.
    const int height = shown.size() <= 1
        ? lineHeight
        : int(std::ceil(shown.size() * metrics.lineSpacing())) + 2 * verticalPadding;
    return QSize(int(std::ceil(widest)) + 2 * padding, height);
}

bool PillText::eventFilter(QObject *watched, QEvent *event)
{
    // The board's width decides the lines.
    if (watched == m_board && event->type() == QEvent::Resize) {
        // The board lays its overlays out right after this: each size up to it is asked afresh.
        for (QWidget *w = this; w && w != m_board; w = w->parentWidget())
            w->updateGeometry();
    }
    // The resize is merely observed here; the board still receives it.
    return QWidget::eventFilter(watched, event);
}

void PillText::reshape()
{
    auto *surface = qobject_cast<GlassSurface *>(parentWidget());
    if (!surface)
        return;
    // 16, the same rounding as the ends of the one-line capsule.
    const double radius = lineHeight / 2.0;
    surface->setShape(lines().size() <= 1 ? SurfaceShape::capsule() : SurfaceShape::roundedRectangle(radius));
}

void PillText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reshape();
}

void PillText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QStringList shown = lines();
    const QFontMetricsF metrics(font());
    // A single line is centred in the real height, while several start below the padding that
    // sizeHint added.
    const double top = shown.size() <= 1 ? (height() - metrics.height()) / 2 : verticalPadding;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QRectF line(padding, top + i * metrics.lineSpacing(), width() - 2 * padding, metrics.height());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown[i]);
    }
}
