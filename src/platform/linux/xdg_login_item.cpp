#include "platform/linux/xdg_login_item.h"

#include "platform/file_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace {

const QString entryName = QStringLiteral("com.quorint.tavelko.vantor.desktop");

// The value of a key in the [Desktop Entry] group, as written (escapes left in).
std::optional<QString> entryValue(const QString &text, const QString &key)
{
    bool inMainGroup = false;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

XdgLoginItem::XdgLoginItem(QString executable)
    : m_executable(std::move(executable))
{
}

QString XdgLoginItem::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/") + entryName;
}

QString XdgLoginItem::quotedExecArgument(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
    }
    // The quoting rule above applies first; the string escapes of the file format then
    // double every backslash once more.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray XdgLoginItem::entry(const QString &executable)
{
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Tavelko\n"
                                        "Exec=%1\n"
                                        "Icon=com.quorint.tavelko.vantor\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(quotedExecArgument(executable));
    return text.toUtf8();
}

LoginItem::Status XdgLoginItem::status() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::NotRegistered;
    const QString text = QString::fromUtf8(file.readAll());
    if (entryValue(text, QStringLiteral("Hidden")) == QLatin1String("true"))
        return Status::NotRegistered;
    const QString executable
        = m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
    if (entryValue(text, QStringLiteral("Exec")) != quotedExecArgument(executable))
        return Status::NotRegistered;
    return Status::Enabled;
}

std::optional<QString> XdgLoginItem::registerItem()
{
    const QString executable
        = m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
    // The entry is read line by line, and its values may hold no control character: a line
    // break in the path would end the Exec key and start keys of its own.
    if (std::any_of(executable.cbegin(), executable.cend(),
            [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("The program's path holds a line break, a tab or another control "
                              "character, so it can't be started at log-in.");
    // A desktop entry is UTF-8 text: a path whose bytes are not UTF-8 was read with replacement
    // characters and names another file, which the entry would start in vain.
    if (executable.contains(QChar::ReplacementCharacter))
        return QStringLiteral("The program's path isn't valid UTF-8 text, so it can't be started at log-in.");
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("The folder %1 could not be made.").arg(QFileInfo(path).absolutePath());
    if (!FileUtils::writeAtomically(path, entry(executable)))
        return QStringLiteral("%1 could not be written.").arg(path);
    return std::nullopt;
}

std::optional<QString> XdgLoginItem::unregisterItem()
{
    QFile file(entryPath());
    if (!file.exists() || file.remove())
        return std::nullopt;
    return QStringLiteral("%1 could not be removed: %2").arg(file.fileName(), file.errorString());
}
