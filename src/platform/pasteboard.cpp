/*
 * Completes type lists, caps the size of answers and tells observers about changes. Both public
 * ways to announce go through announce, and neither observing nor announcing has an effect while
 * m_announcesChanges is false.
 */
#include "platform/pasteboard.h"

namespace PasteboardType {

QStringList typesForFormats(const QStringList &formats, bool hasText)
{
    QStringList types = formats;
    if (hasText && !types.contains(string))
        types.append(string);
    if (formats.contains(kdePasswordManagerHint) && !types.contains(concealed))
        types.append(concealed);
    return types;
}

} // namespace PasteboardType

// Keeps one byte beyond the limit so that a caller can still tell the answer was too long: with
// maxBytes 10, 25 bytes become 11, while 10 stay 10.
QByteArray PasteboardContents::bounded(const QByteArray &answer, qint64 maxBytes)
{
    return answer.size() > maxBytes ? answer.first(qsizetype(maxBytes) + 1) : answer;
}

bool Pasteboard::observeChanges(QObject *context, std::function<void()> changed, Changes changes)
{
    if (!m_announcesChanges)
        return false;
    m_observers.append({context, std::move(changed), changes});
    return true;
}

void Pasteboard::announceChange()
{
    announce(false);
}

void Pasteboard::announceOwnWrite()
{
    announce(true);
}

void Pasteboard::announce(bool own)
{
    if (!m_announcesChanges)
        return;
    m_observers.removeIf([](const Observer &observer) { return observer.context.isNull(); });
    // An observer may add another.
    const QList<Observer> observers = m_observers;
    for (const Observer &observer : observers) {
        // The context is checked again because an earlier observer's block may have destroyed it;
        // own writes reach only observers that asked for all changes.
        if (observer.context && (!own || observer.changes == Changes::All))
            observer.changed();
    }
}

void Pasteboard::readContents(ContentsReader read)
{
    if (const std::function<void()> then = read(*this))
        then();
}
