#include "canvas/templates/template_previews.h"

#include "canvas/model/canvas_store.h"
#include "history/picture_source.h"
#include "platform/file_utils.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/serial_queue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <mutex>

namespace {

const QString versionPrefix = QStringLiteral("TemplatePreviews-v");

QString fileName(CanvasTemplate tpl)
{
    return tpl.caseName() + QStringLiteral(".png");
}

std::unique_ptr<TemplatePreviews> &defaultPreviews()
{
    static std::unique_ptr<TemplatePreviews> previews;
    return previews;
}

TemplatePreviews *&installedPreviews()
{
    static TemplatePreviews *previews = nullptr;
    return previews;
}

// A fresh folder only this user can enter; none when the name is taken or it cannot be made.
std::optional<QString> makeScratchFolder()
{
    const QString path = QDir(Paths::userTemporary())
                             .filePath(QStringLiteral("tavelko-template-")
                                 + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return std::nullopt;
    return path;
}

} // namespace

// Lets the render job hand pictures to the main queue only until the instance goes or the
// application quits: the platform's queue is gone soon after. Quitting also waits for the
// template in hand, which draws text that the application's fonts must outlive.
struct TemplatePreviews::RenderGate
{
    std::mutex mutex;
    // Held by the job while it draws and writes one template.
    std::mutex drawing;
    bool stopped = false;

    void stop()
    {
        std::lock_guard lock(mutex);
        stopped = true;
    }
    void stopAndWait()
    {
        stop();
        std::lock_guard wait(drawing);
    }
    bool isStopped()
    {
        std::lock_guard lock(mutex);
        return stopped;
    }
    void hop(std::function<void()> block)
    {
        std::lock_guard lock(mutex);
        if (!stopped)
            platform().mainQueue->async(std::move(block));
    }
};

TemplatePreviews::TemplatePreviews(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_gate(std::make_shared<RenderGate>())
{
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TemplatePreviews::stopRendering);
}

TemplatePreviews::~TemplatePreviews()
{
    m_gate->stop();
}

void TemplatePreviews::stopRendering()
{
    m_gate->stopAndWait();
}

QString TemplatePreviews::defaultFolder()
{
    return Paths::caches() + QLatin1Char('/') + versionPrefix + QString::number(cacheVersion);
}

TemplatePreviews &TemplatePreviews::shared()
{
    if (TemplatePreviews *installed = installedPreviews())
        return *installed;
    if (!defaultPreviews())
        defaultPreviews() = std::make_unique<TemplatePreviews>(defaultFolder());
    return *defaultPreviews();
}

TemplatePreviews *TemplatePreviews::install(TemplatePreviews *previews)
{
    return std::exchange(installedPreviews(), previews);
}

void TemplatePreviews::start()
{
    if (m_started)
        return;
    m_started = true;
    // Everything from reading the cache on happens on a worker: the gallery shows a placeholder
    // for each picture until it arrives.
    const QPointer<TemplatePreviews> self(this);
    platform().dispatcher->globalAsync([self, folder = m_folder, gate = m_gate] {
        // A link where the cache belongs is replaced, never read or written through.
        FileUtils::makeOwnFolder(folder, FileUtils::LinkAtFolder::Replace);
        removeOtherVersions(folder);
        QList<CanvasTemplate> missing;
        for (const CanvasTemplate tpl : CanvasTemplate::allCases()) {
            const QImage image = readCached(QDir(folder).filePath(fileName(tpl)));
            if (image.isNull()) {
                missing.append(tpl);
                continue;
            }
            gate->hop([self, tpl, image] {
                if (self)
                    self->store(tpl, image);
            });
        }
        for (const CanvasTemplate tpl : missing) {
            QImage image;
            {
                std::lock_guard drawing(gate->drawing);
                if (gate->isStopped())
                    return;
                const QByteArray png = renderPNG(tpl);
                if (png.isEmpty() || !image.loadFromData(png, "PNG"))
                    continue;
                if (FileUtils::makeOwnFolder(folder, FileUtils::LinkAtFolder::Replace))
                    FileUtils::writeAtomicallyIn(folder, fileName(tpl), png);
            }
            gate->hop([self, tpl, image] {
                if (self)
                    self->store(tpl, image);
            });
        }
    });
}

QImage TemplatePreviews::readCached(const QString &path)
{
    // Whatever else lies under a preview's name (a drawing, a link, a huge or endless file) is
    // rendered again.
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() > maxCachedBytes)
        return {};
    const auto source = PictureSource::fromFile(path);
    if (!source->pixelSize() || source->reader().format() != "png")
        return {};
    return source->decodeAtMost(int(longSide));
}

QByteArray TemplatePreviews::renderPNG(CanvasTemplate tpl)
{
    const std::optional<QString> scratch = makeScratchFolder();
    if (!scratch)
        return {};
    QByteArray png;
    {
        CanvasStore store(*scratch);
        store.isScratch = true;
        store.applyTemplate(tpl, QRectF(-640, -400, 1280, 800));
        png = store.previewPNG(std::nullopt, std::nullopt, longSide);
    }
    FileUtils::removeEntry(*scratch);
    return png;
}

void TemplatePreviews::removeOtherVersions(const QString &folder)
{
    const QFileInfo own(folder);
    const QDir parent = own.dir();
    for (const QString &name :
        parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.startsWith(versionPrefix) && name != own.fileName())
            FileUtils::removeEntry(parent.filePath(name));
    }
}

void TemplatePreviews::store(CanvasTemplate tpl, const QImage &image)
{
    m_images.insert(tpl, image);
    Q_EMIT changed();
}
