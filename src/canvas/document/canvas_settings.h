#pragma once

#include <QObject>

// The canvas preferences every canvas window shares. Only the solid board background so far:
// each board observes it and redraws its background when it changes.
class CanvasSettings : public QObject
{
    Q_OBJECT
public:
    static inline const QString solidBackgroundKey = QStringLiteral("canvasSolidBackground");

    // Loads the stored values from the user defaults.
    explicit CanvasSettings(QObject *parent = nullptr);
    // The one instance of the application, made on first use.
    static CanvasSettings &shared();

    bool solidBackground() const { return m_solidBackground; }
    // Written back to the user defaults on every assignment.
    void setSolidBackground(bool solid);

Q_SIGNALS:
    void changed();

private:
    bool m_solidBackground = false;
};
