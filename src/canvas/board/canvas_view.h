#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class CanvasSettings;
class CanvasStore;
class CanvasTemplate;
class CanvasViewport;

// The root view of a canvas window: the board background, the items at the viewport's zoom
// and pan, and the notice and exporting pills. It reports its size to the viewport.
class CanvasView : public QWidget
{
    Q_OBJECT
public:
    CanvasView(CanvasStore &store, CanvasSettings &settings, CanvasViewport &viewport,
        std::function<void()> onPaste, std::function<void(const CanvasTemplate &)> onUseTemplate,
        QWidget *parent = nullptr);
    ~CanvasView() override;

    // The board colour of a light or dark canvas; translucent boards draw it see-through.
    static QColor boardColor(bool light, bool translucent);
    // The text of the top pill: the exporting state first, else the notice.
    QString pillText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintPill(QPainter &painter, const QString &text, bool light) const;

    QPointer<CanvasStore> m_store;
    CanvasSettings &m_settings;
    QPointer<CanvasViewport> m_viewport;
    std::function<void()> m_onPaste;
    std::function<void(const CanvasTemplate &)> m_onUseTemplate;
};
