#include "platform/linux/json_file_defaults.h"

#include "platform/file_utils.h"
#include "platform/json_format.h"
#include "platform/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

JsonFileDefaults::JsonFileDefaults(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isObject())
        load(document.object());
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
