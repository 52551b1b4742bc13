#pragma once

#include "canvas/templates/canvas_template.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

// The gallery's pictures of the templates: read from a versioned cache folder, and whatever is
// missing rendered once per process, one template after another on a worker, each published
// on the main thread as it is done.
class TemplatePreviews : public QObject
{
    Q_OBJECT
public:
    static constexpr int cacheVersion = 7;
    static constexpr double longSide = 1400;

    // `folder` is the cache folder; its parent holds the folders of other versions.
    explicit TemplatePreviews(QString folder, QObject *parent = nullptr);
    // A render under way stops after its current template.
    ~TemplatePreviews() override;

    // <Caches>/TemplatePreviews-v7.
    static QString defaultFolder();
    // The instance the gallery shows, made on first use; installing returns the one it replaces
    // (null: back to the default).
    static TemplatePreviews &shared();
    static TemplatePreviews *install(TemplatePreviews *previews);

    QString folder() const { return m_folder; }
    const QHash<CanvasTemplate, QImage> &images() const { return m_images; }
    bool started() const { return m_started; }

    // Main thread. The first call reads the cache and renders what is missing, both on a worker;
    // later calls do nothing.
    void start();
    // A cached preview: a PNG file of this size at most, read through the checked picture
    // reader; null for anything else. Any thread.
    static QImage readCached(const QString &path);
    static constexpr qint64 maxCachedBytes = 32 * 1024 * 1024;
    // The template's PNG as it would be cached; empty when nothing could be drawn. Any thread.
    static QByteArray renderPNG(CanvasTemplate tpl);
    // Stops a render under way and waits for the template in hand, so that nothing is drawn or
    // written once this returns. Quitting the application does so.
    void stopRendering();

Q_SIGNALS:
    void changed();

private:
    static void removeOtherVersions(const QString &folder);
    void store(CanvasTemplate tpl, const QImage &image);

    QString m_folder;
    QHash<CanvasTemplate, QImage> m_images;
    bool m_started = false;
    struct RenderGate;
    std::shared_ptr<RenderGate> m_gate;
};
