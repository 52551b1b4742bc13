/*
 * Builds a row of step buttons, a counter and an end button that drive a viewport. A click calls
 * the viewport, and the counter is refreshed from the viewport's changed signal, not by the button
 * itself. The viewport is held by a guarded pointer, so the row may outlive it: clicks then do
 * nothing and the text is empty.
 */
#include "canvas/board/present_counter.h"

#include "canvas/board/canvas_viewport.h"
#include "ui/bar_button.h"
#include "ui/hover_name.h"
#include "ui/key_sequence_text.h"
#include "ui/tabular_label.h"
#include "ui/text_styles.h"

#include <QAbstractButton>
#include <QHBoxLayout>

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
    // Each button differs in its symbol, its help text and the action run on the viewport; the
    // guard against a deleted viewport is kept here once for all three.
    const auto button
        = [this](const QString &symbol, const QString &help, std::function<void(CanvasViewport &)> act) {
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
    auto *counter = new TabularLabel(54, this);
    counter->setFont(systemFont(12, QFont::Medium));
    // Compares first, so a signal that leaves the text as it was causes no new layout.
    const auto show = [this, counter] {
        if (counter->text() != text()) {
            counter->setText(text());
            updateGeometry();
        }
    };
    // The label is the connection's context, so the lambda cannot run after the label it captures
    // is destroyed. The viewport must not be null here.
    connect(viewport, &CanvasViewport::changed, counter, show);
    // Called once directly, because the signal reports later changes and the label needs its first
    // text now.
    show();
    row->addWidget(counter);
    row->addWidget(button(QStringLiteral("chevron.right"), QStringLiteral("Next"),
        [](CanvasViewport &v) { v.stepPresentation(1); }));
    auto *divider = new BarDivider(this);
    divider->setFixedHeight(16);
    row->addWidget(divider);
    row->addWidget(
        button(QStringLiteral("xmark"), withKeys(QStringLiteral("End"), QKeyCombination(Qt::Key_Escape)),
            [](CanvasViewport &v) { v.stopPresenting(); }));
}

QString PresentCounter::text() const
{
    return m_viewport ? presentCounterText(m_viewport->presentIndex(), m_viewport->presentCount())
                      : QString();
}

QAbstractButton *PresentCounter::button(const QString &help) const
{
    // The match on the accessible name is exact, and the first button that fits is returned; an
    // unknown name gives null.
    for (QAbstractButton *b : findChildren<QAbstractButton *>()) {
        if (b->accessibleName() == help)
            return b;
    }
    return nullptr;
}
