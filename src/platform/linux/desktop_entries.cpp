/*
 * Finds the desktop entry for a window's instance and class, trying file names first and then the
 * contents of the files. A chosen file is read for its display name, and one without a name counts
 * as not found. Hits and misses are both cached for the object's life, so an entry installed later
 * isn't seen for a pair already looked up.
 */
#include "platform/linux/desktop_entries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

DesktopEntries::DesktopEntries(QStringList folders)
    : m_folders(std::move(folders))
{
}

std::optional<DesktopEntries::Entry> DesktopEntries::read(const QString &path, const QString &id) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    bool inMainGroup = false;
    Entry entry {id, QString()};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Other groups, such as those for actions, can have a Name of their own, which must not
        // replace the main one. Translated lines like "Name[de]=" don't match the prefix.
        if (line.startsWith(QLatin1Char('[')))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.startsWith(QLatin1String("Name=")))
            entry.name = line.mid(5).trimmed();
    }
    if (entry.name.isEmpty())
        return std::nullopt;
    return entry;
}

std::optional<DesktopEntries::Entry> DesktopEntries::find(const QString &instance, const QString &wmClass)
{
    // The newline keeps the pairs "ab", "c" and "a", "bc" apart.
    const QString key = instance + QLatin1Char('\n') + wmClass;
    if (const auto cached = m_cache.constFind(key); cached != m_cache.cend())
        return *cached;

    std::optional<Entry> found;
    QStringList ids;
    for (const QString &name : {instance, wmClass, instance.toLower(), wmClass.toLower()}) {
        if (!name.isEmpty() && !ids.contains(name))
            ids.append(name);
    }
    // The name outranks the folder: the first id is tried in every folder before the second id is
    // tried at all.
    for (const QString &id : std::as_const(ids)) {
        for (const QString &folder : std::as_const(m_folders)) {
            const QString path = folder + QLatin1Char('/') + id + QStringLiteral(".desktop");
            if (!found && QFileInfo::exists(path))
                found = read(path, id);
        }
    }
    // Applications whose file is named otherwise declare their class.
    for (const QString &folder : std::as_const(m_folders)) {
        if (found || wmClass.isEmpty())
            break;
        const QStringList files
            = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString &fileName : files) {
            QFile file(folder + QLatin1Char('/') + fileName);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            const QByteArray content = file.readAll();
            // Newlines on both sides make this a whole-line match, so class "Foo" doesn't match a
            // line for "FooBar".
            if (content.contains(QByteArray("\nStartupWMClass=" + wmClass.toUtf8() + "\n"))) {
                found = read(file.fileName(), fileName.chopped(8));
                break;
            }
        }
    }
    m_cache.insert(key, found);
    return found;
}
