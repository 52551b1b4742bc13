#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Finds the .desktop entry of a window's application by its WM_CLASS, to name it as the
// desktop shows it.
class DesktopEntries
{
public:
    struct Entry
    {
        QString id; // the file name without ".desktop"
        QString name;
    };

    // The folders holding .desktop files, most important first.
    explicit DesktopEntries(QStringList folders);

    // By file name first (instance, then class, each also lower-cased), then by StartupWMClass.
    std::optional<Entry> find(const QString &instance, const QString &wmClass);

private:
    std::optional<Entry> read(const QString &path, const QString &id) const;

    QStringList m_folders;
    QHash<QString, std::optional<Entry>> m_cache;
};
