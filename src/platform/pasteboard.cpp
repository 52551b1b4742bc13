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

bool Pasteboard::observeChanges(QObject *context, std::function<void()> changed)
{
    if (!m_announcesChanges)
        return false;
    m_observers.append({context, std::move(changed)});
    return true;
}

void Pasteboard::announceChange()
{
    m_observers.removeIf([](const Observer &observer) { return observer.context.isNull(); });
    // An observer may add another.
    const QList<Observer> observers = m_observers;
    for (const Observer &observer : observers) {
        if (observer.context)
            observer.changed();
    }
}

void Pasteboard::readContents(ContentsReader read)
{
    if (const std::function<void()> then = read(*this))
        then();
}
