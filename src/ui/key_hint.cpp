/*
 * Pairs a self-painted key cap with a plain label in a tight row. The cap measures its own text
 * for its size hint and paints itself in its foreground colour, so the layout and the palette do
 * the rest. Neither part keeps a second copy of its text: the accessors ask the cap and the label.
 */
#include "ui/key_hint.h"

#include "ui/surface_shape.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int horizontalPadding = 5;
constexpr int verticalPadding = 2;
constexpr double capRadius = 5;
constexpr double capFillOpacity = 0.08;
constexpr int capFontSize = 10;
constexpr int spacing = 4;
} // namespace

class KeyHint::KeyCap : public QWidget
{
public:
    KeyCap(const QString &key, QWidget *parent)
        : QWidget(parent)
        , m_key(key)
    {
        // Starts from the inherited font and replaces only size and weight, so the family stays
        // that of the surroundings.
        QFont capFont = font();
        capFont.setPixelSize(capFontSize);
        capFont.setWeight(QFont::DemiBold);
        setFont(capFont);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    const QString &key() const { return m_key; }

    QSize sizeHint() const override
    {
        // A text 20 pixels wide gives a cap 20 + 2 * 5 = 30 wide; the fixed size policy holds it
        // there.
        const QFontMetrics metrics(font());
        return {
            metrics.horizontalAdvance(m_key) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fill is the text's own colour at 8 %, so it contrasts with light and dark
        // backgrounds alike.
        QColor fill = palette().color(foregroundRole());
        fill.setAlphaF(capFillOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(continuousRoundedRect(rect(), capRadius));
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(rect(), Qt::AlignCenter, m_key);
    }

private:
    QString m_key;
};

KeyHint::KeyHint(const QString &key, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_cap(new KeyCap(key, this))
    , m_label(new QLabel(label, this))
{
    m_label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(m_cap, 0, Qt::AlignVCenter);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
}

QString KeyHint::key() const
{
    return m_cap->key();
}

QString KeyHint::label() const
{
    return m_label->text();
}

QWidget *KeyHint::cap() const
{
    return m_cap;
}
