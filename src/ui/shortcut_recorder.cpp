/*
 * Shows the model's state in a button, a link and a problem line, and feeds the model key presses
 * while it records. Clicks go to the model, whose changed() signal comes back to update(); that
 * refreshes the widgets and adds or removes the application-wide event filter. The widgets keep no
 * state of their own beyond whether the filter is installed.
 */
#include "ui/shortcut_recorder.h"

#include "platform/key_event.h"
#include "ui/shortcut_recorder_model.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ShortcutRecorder::ShortcutRecorder(Shortcut::Slot slot, QWidget *parent)
    : QWidget(parent)
    , m_model(new ShortcutRecorderModel(slot, this))
    , m_button(new QPushButton(this))
    , m_reset(new QPushButton(QStringLiteral("Reset"), this))
    , m_problem(new QLabel(this))
{
    QFont font = m_button->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    m_button->setFont(font);
    m_button->setMinimumWidth(96);
    // "Reset" is a link: flat, in the palette's link colour.
    m_reset->setFlat(true);
    m_reset->setCursor(Qt::PointingHandCursor);
    QPalette link = m_reset->palette();
    link.setColor(QPalette::ButtonText, link.color(QPalette::Link));
    m_reset->setPalette(link);
    QFont footnote = m_problem->font();
    footnote.setPixelSize(10);
    m_problem->setFont(footnote);
    QPalette warning = m_problem->palette();
    warning.setColor(QPalette::WindowText, QColor(255, 149, 0));
    m_problem->setPalette(warning);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addWidget(m_reset, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(m_problem, 0, Qt::AlignRight);
    column->setAlignment(row, Qt::AlignRight);

    connect(m_button, &QPushButton::clicked, m_model, &ShortcutRecorderModel::toggleRecording);
    connect(m_reset, &QPushButton::clicked, m_model, &ShortcutRecorderModel::reset);
    connect(m_model, &ShortcutRecorderModel::refused, this, [] { QApplication::beep(); });
    connect(m_model, &ShortcutRecorderModel::changed, this, &ShortcutRecorder::update);
    // The model has not signalled anything yet, so the first texts are set by hand.
    update();
}

ShortcutRecorder::~ShortcutRecorder()
{
    // When deleted while recording, the filter must come off here: the model's destructor resumes
    // the hot keys but emits no changed(), so update() would not do it.
    if (m_monitoring)
        qApp->removeEventFilter(this);
}

// Hides QWidget::update(): in this class a plain update() refreshes the texts rather than
// requesting a repaint.
void ShortcutRecorder::update()
{
    m_button->setText(m_model->keyLabel());
    m_reset->setVisible(m_model->showsReset());
    m_problem->setText(m_model->problem().value_or(QString()));
    m_problem->setVisible(m_model->problem().has_value());
    // While recording, every key press of the application's windows comes here first.
    if (m_model->isRecording() != m_monitoring) {
        // Changed only when it differs from the model, so repeated changed() signals during one
        // recording do not install the filter again.
        m_monitoring = m_model->isRecording();
        if (m_monitoring)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
}

bool ShortcutRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepted, so that no shortcut of the window fires for the key.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto &press = *static_cast<QKeyEvent *>(event);
        // Pressing Ctrl on the way to Ctrl+V is not an attempt yet; passing it on could have it
        // refused. It is still swallowed below.
        if (!isModifierKeyPress(press))
            m_model->handleKeyDown(keyEventFrom(press));
        return true;
    }
    // Mouse events pass, so a second click on the button can end the recording.
    return QWidget::eventFilter(watched, event);
}

void ShortcutRecorder::hideEvent(QHideEvent *event)
{
    // A hidden recorder must not go on taking keys or holding the hot keys back. This does nothing
    // when not recording.
    m_model->stopRecording();
    QWidget::hideEvent(event);
}
