/*
 * Keeps pasteboard data in two maps, one of finished bytes and one of providers that make bytes on
 * demand. data() turns a provider into finished bytes on first use, and each write or copy raises
 * the change count and announces itself. Reads can be held back and released later, and an owner
 * that stops answering can be played.
 */
#include "platform/fake/fake_pasteboard.h"

QStringList FakePasteboard::types() const
{
    ++contentReads;
    // Offered types are listed without running their providers.
    QStringList formats = m_contents.keys() + m_providers.keys();
    return PasteboardType::typesForFormats(formats, m_contents.contains(PasteboardType::string));
}

const QByteArray *FakePasteboard::make(const QString &type) const
{
    if (const auto provider = m_providers.find(type); provider != m_providers.end()) {
        // The result is stored and the provider dropped, so it runs once and later reads get the
        // same bytes. The change count stays as it is, since the offer was already counted.
        m_contents.insert(type, (*provider)());
        m_providers.erase(provider);
    }
    const auto it = m_contents.constFind(type);
    return it == m_contents.cend() ? nullptr : &*it;
}

std::optional<QByteArray> FakePasteboard::data(const QString &type, qint64 maxBytes) const
{
    ++contentReads;
    // Once set, the flag stays set for other types too, until copyFromOtherApplication() clears
    // it.
    m_cutShort = m_cutShort || (!m_stopsAt.isEmpty() && type == m_stopsAt);
    if (m_cutShort)
        return std::nullopt;
    const QByteArray *made = make(type);
    return made ? std::optional(bounded(*made, maxBytes)) : std::nullopt;
}

std::optional<QString> FakePasteboard::string() const
{
    ++contentReads;
    const auto it = m_contents.constFind(PasteboardType::string);
    return it == m_contents.cend() || m_cutShort ? std::nullopt : std::optional(QString::fromUtf8(*it));
}

QList<QUrl> FakePasteboard::fileURLs() const
{
    ++contentReads;
    QList<QUrl> urls;
    for (const QByteArray &line : m_contents.value(PasteboardType::fileURL).split('\n')) {
        // Trimming removes the carriage return that writeFileURLs() puts before each line feed.
        // Blank lines and web addresses fail the local file test and are skipped.
        const QUrl url(QString::fromUtf8(line.trimmed()));
        if (url.isLocalFile())
            urls.append(url);
    }
    return urls;
}

void FakePasteboard::clearContents()
{
    m_contents.clear();
    m_providers.clear();
    ++m_changeCount;
    announceOwnWrite();
}

void FakePasteboard::setData(const QByteArray &data, const QString &type)
{
    // A type lives in one map at a time; otherwise an old provider would replace these bytes at
    // the next data() call.
    m_providers.remove(type);
    m_contents.insert(type, data);
    ++m_changeCount;
    announceOwnWrite();
}

void FakePasteboard::setDataProvider(const QString &type, std::function<QByteArray()> provide)
{
    // Old bytes must go, or types() would find the type in both maps.
    m_contents.remove(type);
    m_providers.insert(type, std::move(provide));
    ++m_changeCount;
    announceOwnWrite();
}

void FakePasteboard::setString(const QString &text)
{
    setData(text.toUtf8(), PasteboardType::string);
}

void FakePasteboard::writeFileURLs(const QList<QUrl> &urls)
{
    QByteArrayList lines;
    for (const QUrl &url : urls)
        lines.append(url.toEncoded());
    setData(lines.join("\r\n"), PasteboardType::fileURL);
}

void FakePasteboard::copyFromOtherApplication(const QMap<QString, QByteArray> &contents)
{
    m_contents = contents;
    m_providers.clear();
    m_stopsAt.clear();
    m_cutShort = false;
    ++m_changeCount;
    // Announced as a foreign change, unlike the writes above.
    announceChange();
}

void FakePasteboard::readContents(ContentsReader read)
{
    if (m_holdReads)
        m_heldReads.append(std::move(read));
    else
        Pasteboard::readContents(std::move(read));
}

void FakePasteboard::releaseReads()
{
    // Cleared first, so that reads started from here on run at once instead of being held.
    m_holdReads = false;
    // A read may start another.
    while (!m_heldReads.isEmpty())
        Pasteboard::readContents(m_heldReads.takeFirst());
}

bool FakePasteboard::releaseOneRead()
{
    if (m_heldReads.isEmpty())
        return false;
    // Holding stays as it was, so with holdReads(true) a read started by this one joins the end of
    // the list.
    Pasteboard::readContents(m_heldReads.takeFirst());
    return true;
}
