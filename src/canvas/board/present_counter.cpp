#include "canvas/board/present_counter.h"

#include "canvas/board/canvas_viewport.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"
#include "ui/key_sequence_text.h"
#include "ui/tabular_text.h"
#include "ui/text_styles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// The counter's text in equal-width digits, at least 54 pt wide.
class CounterText : public QWidget
{
public:
    explicit CounterText(CanvasViewport *viewport)
        : m_viewport(viewport)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(viewport, &CanvasViewport::changed, this, [this] {
            if (m_text != text())
                updateGeometry();
            m_text = text();
            update();
        });
        m_text = text();
    }

    QString text() const
    {
        return m_viewport ? presentCounterText(m_viewport->presentIndex(), m_viewport->presentCount()) : QString();
    }

    QSize sizeHint() const override
    {
        return QSize(std::max(54, int(std::ceil(tabularTextWidth(font(), m_text)))), 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(palette().color(QPalette::WindowText));
        drawTabularText(painter, QRectF(rect()), font(), m_text);
    }

private:
    QPointer<CanvasViewport> m_viewport;
    QString m_text;
};

} // namespace

QString presentCounterText(int index, int count)
{
    return QStringLiteral("%1 of %2").arg(index + 1).arg(count);
}

PresentCounter::PresentCounter(CanvasViewport *viewport, QWidget *parent)
    : QWidget(parent)
    , m_viewport(viewport)
{
    setProperty(HoverName::aboveProperty, true);
    setFixedHeight(32);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    const auto button = [this](const QString &symbol, const QString &help, std::function<void(CanvasViewport &)> act) {
        QAbstractButton *b = symbolButtonLabel(symbol, help, QFont::DemiBold, 26, 11, this);
        b->setCursor(Qt::ArrowCursor);
        HoverName::attach(b, help);
        connect(b, &QAbstractButton::clicked, this, [this, act = std::move(act)] {
            if (m_viewport)
                act(*m_viewport);
        });
        return b;
    };
    row->addWidget(button(QStringLiteral("chevron.left"), QStringLiteral("Previous"),
        [](CanvasViewport &v) { v.stepPresentation(-1); }));
    auto *counter = new CounterText(viewport);
    counter->setParent(this);
    counter->setFont(systemFont(12, QFont::Medium));
    row->addWidget(counter);
    row->addWidget(button(QStringLiteral("chevron.right"), QStringLiteral("Next"),
        [](CanvasViewport &v) { v.stepPresentation(1); }));
    auto *divider = new BarDivider(this);
    divider->setFixedHeight(16);
    row->addWidget(divider);
    row->addWidget(button(QStringLiteral("xmark"), withKeys(QStringLiteral("End"), QKeyCombination(Qt::Key_Escape)),
        [](CanvasViewport &v) { v.stopPresenting(); }));
}

QString PresentCounter::text() const
{
    return m_viewport ? presentCounterText(m_viewport->presentIndex(), m_viewport->presentCount()) : QString();
}

QAbstractButton *PresentCounter::button(const QString &help) const
{
    for (QAbstractButton *b : findChildren<QAbstractButton *>()) {
        if (b->accessibleName() == help)
            return b;
    }
    return nullptr;
}
