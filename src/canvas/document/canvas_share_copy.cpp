/*
 * Writes a canvas to a temporary file for sharing and remembers the last copy, so that an
 * unchanged canvas is not written twice. The Share menu gets a callback from source(), and the
 * writing waits until that runs.
 */
#include "canvas/document/canvas_share_copy.h"

#include "canvas/document/canvas_document.h"
#include "canvas/document/dorel_format.h"
#include "canvas/model/canvas_store.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

QString CanvasShareCopy::shareName(const QString &displayName)
{
    QString name = displayName.isEmpty() ? QStringLiteral("Canvas") : displayName;
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

bool CanvasShareCopy::canShare(const CanvasDocument *document)
{
    return document && !document->store().items().isEmpty();
}

CanvasShareCopy::CanvasShareCopy(CanvasDocument *document)
    : m_document(document)
{
}

QString CanvasShareCopy::shareFile()
{
    // Also covers a document that has been destroyed, since the QPointer is then null.
    if (!canShare(m_document))
        return {};
    const QString name = shareName(m_document->displayName());
    const int change = m_document->store().changeCount();
    // A rename alone forces a new copy, as does a temporary file that has since been removed.
    if (m_sharedFile && m_sharedFile->change == change && m_sharedFile->name == name
        && QFileInfo::exists(m_sharedFile->path))
        return m_sharedFile->path;
    const QString folder = Paths::userTemporary() + QStringLiteral("/TavelkoShare/")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QDir().mkpath(folder);
    // Written as a save-to straight from the working folder, never held in memory.
    const QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + DorelFormat::fileExtension;
    // A result that tests true means failure here; m_sharedFile then keeps describing the earlier
    // copy.
    if (m_document->writeSynchronously(QUrl::fromLocalFile(path), SaveOperation::SaveTo))
        return {};
    m_sharedFile = SharedFile {change, name, path};
    return path;
}

ShareMenu::ShareSource CanvasShareCopy::source()
{
    ShareMenu::ShareSource source;
    source.kind = ShareMenu::ShareKind::File;
    source.file = [this] { return shareFile(); };
    return source;
}
