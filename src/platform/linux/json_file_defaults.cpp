#include "platform/linux/json_file_defaults.h"

#include "platform/file_utils.h"
#include "platform/json_format.h"
#include "platform/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// Set-aside copies of damaged files, first the plain name; an earlier copy is never replaced.
constexpr int maxSetAsideCopies = 9;

QString setAsideName(const QString &path, int copy)
{
    return copy == 1 ? path + QStringLiteral(".bak") : path + QStringLiteral(".bak.%1").arg(copy);
}

} // namespace

JsonFileDefaults::JsonFileDefaults(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Values of the wrong type stay in the object: their readers see them as absent, and they
    // are written back unchanged.
    if (document.isObject()) {
        load(document.object());
        return;
    }
    // A damaged file would be replaced at the next write, and every setting with it.
    if (!bytes.isEmpty())
        setAside(bytes);
}

void JsonFileDefaults::setAside(const QByteArray &bytes) const
{
    for (int copy = 1; copy <= maxSetAsideCopies; ++copy) {
        const QString name = setAsideName(m_path, copy);
        QFile earlier(name);
        if (!earlier.exists())
            return void(QFile::rename(m_path, name));
        if (earlier.open(QIODevice::ReadOnly) && earlier.readAll() == bytes)
            return;
    }
}

QString JsonFileDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + OwnBundle::identifier + QStringLiteral("/defaults.json");
}

void JsonFileDefaults::persist(const QJsonObject &values)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    FileUtils::writeAtomically(m_path, JsonFormat::serialize(values));
}
