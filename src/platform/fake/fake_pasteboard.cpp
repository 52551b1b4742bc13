#include "platform/fake/fake_pasteboard.h"

QStringList FakePasteboard::types() const
{
    ++contentReads;
    return PasteboardType::typesForFormats(m_contents.keys(), m_contents.contains(PasteboardType::string));
}

std::optional<QByteArray> FakePasteboard::data(const QString &type) const
{
    ++contentReads;
    const auto it = m_contents.constFind(type);
    return it == m_contents.cend() ? std::nullopt : std::optional(*it);
}

std::optional<QString> FakePasteboard::string() const
{
    ++contentReads;
    const auto it = m_contents.constFind(PasteboardType::string);
    return it == m_contents.cend() ? std::nullopt : std::optional(QString::fromUtf8(*it));
}

QList<QUrl> FakePasteboard::fileURLs() const
{
    ++contentReads;
    QList<QUrl> urls;
    for (const QByteArray &line : m_contents.value(PasteboardType::fileURL).split('\n')) {
        const QUrl url(QString::fromUtf8(line.trimmed()));
        if (url.isLocalFile())
            urls.append(url);
    }
    return urls;
}

void FakePasteboard::clearContents()
{
    m_contents.clear();
    ++m_changeCount;
}

void FakePasteboard::setData(const QByteArray &data, const QString &type)
{
    m_contents.insert(type, data);
    ++m_changeCount;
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
    ++m_changeCount;
}
