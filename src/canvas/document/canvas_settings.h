#pragma once

#include <QObject>
#include <functional>

// The canvas preferences every canvas window shares: a solid board background and keeping
// canvas windows on top. Loaded once from the user defaults, written back on every change.
class CanvasSettings : public QObject
{
    Q_OBJECT
public:
    static inline const QString solidBackgroundKey = QStringLiteral("canvasSolidBackground");
    static inline const QString keepOnTopKey = QStringLiteral("canvasKeepOnTop");

    // Loads the stored values from the user defaults.
    explicit CanvasSettings(QObject *parent = nullptr);
    // The one instance of the application, created on first use.
    static CanvasSettings &shared();
    // Drops the shared instance, for tests that install another platform.
    static void resetShared();

    bool solidBackground() const { return m_solidBackground; }
    void setSolidBackground(bool on);
    bool keepOnTop() const { return m_keepOnTop; }
    // Runs onChange after storing.
    void setKeepOnTop(bool on);

    // Set once by the canvas window manager.
    std::function<void()> onChange;

Q_SIGNALS:
    void changed();

private:
    bool m_solidBackground = false;
    bool m_keepOnTop = false;
};
