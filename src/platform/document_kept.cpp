// Document's edits kept for the next start: where they go at quit when their own file cannot
// take them, and the name they come back under.
#include "platform/document.h"

#include "platform/alerts.h"
#include "platform/defaults.h"
#include "platform/platform.h"

#include <QFileInfo>
#include <QPointer>

void Document::keepElsewhereAtQuit(const DocumentError &failure)
{
    const QPointer<Document> self(this);
    autosaveElsewhere([self, failure](const DocumentError &error) {
        // An untitled document's autosave failed as its own; it comes back as it always does.
        if (!self || error || self->m_fileUrl.isEmpty())
            return;
        // Named after the file, which is what the user knows these edits by.
        nameKeptChanges(QFileInfo(self->m_autosavedContentsFileUrl.toLocalFile()).completeBaseName(),
            self->keptChangesName());
        const bool changed = failure == changedElsewhereError();
        AlertRequest alert;
        alert.messageText = (changed ? QStringLiteral("“%1” was changed by another program.")
                                     : QStringLiteral("“%1” couldn't be saved."))
                                .arg(self->displayName());
        alert.informativeText
            = (changed ? QStringLiteral("Your changes weren't saved over it. They're kept, and "
                                        "come back %1.")
                       : QStringLiteral("Its changes are kept, and come back %1."))
                  .arg(self->nextStartText());
        alert.buttons = {QStringLiteral("OK")};
        platform().alerts->runModal(alert);
    });
}

QString Document::keptChangesName() const
{
    if (!m_fileUrl.isEmpty())
        return QStringLiteral("%1 (kept changes)").arg(displayName());
    return keptChangesNameOf(QFileInfo(m_autosavedContentsFileUrl.toLocalFile()).completeBaseName());
}

QString Document::nextStartText() const
{
    const QString name = keptChangesName();
    const QString when = QStringLiteral("the next time Tavelko starts");
    return name.isEmpty() ? when : when + QStringLiteral(" as “%1”").arg(name);
}

namespace {

// Each entry is the id, a tab and the name; an id has no tab.
QStringList keptNames()
{
    return platform().defaults->stringListValue(Document::keptNamesKey).value_or(QStringList());
}

QString idOfEntry(const QString &entry)
{
    return entry.section(QLatin1Char('\t'), 0, 0);
}

void storeKeptNames(const QStringList &entries)
{
    if (entries.isEmpty())
        platform().defaults->remove(Document::keptNamesKey);
    else
        platform().defaults->setStringList(Document::keptNamesKey, entries);
}

} // namespace

void Document::nameKeptChanges(const QString &id, const QString &name)
{
    QStringList entries = keptNames();
    entries.removeIf([&id](const QString &entry) { return idOfEntry(entry) == id; });
    if (!id.isEmpty() && !name.isEmpty())
        entries.append(id + QLatin1Char('\t') + name);
    storeKeptNames(entries);
}

QString Document::keptChangesNameOf(const QString &id)
{
    if (id.isEmpty())
        return {};
    for (const QString &entry : keptNames()) {
        if (idOfEntry(entry) == id)
            return entry.section(QLatin1Char('\t'), 1);
    }
    return {};
}

void Document::forgetKeptNamesExcept(const QSet<QString> &ids)
{
    const QStringList entries = keptNames();
    QStringList kept = entries;
    kept.removeIf([&ids](const QString &entry) { return !ids.contains(idOfEntry(entry)); });
    if (kept != entries)
        storeKeptNames(kept);
}
