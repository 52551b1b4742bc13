#include "platform/linux/qt_pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QtPasteboard::QtPasteboard(QObject *parent)
    : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        // Our own writes were counted when they were made.
        if (mode == QClipboard::Clipboard && !m_writing)
            ++m_changeCount;
    });
}

const QMimeData *QtPasteboard::current() const
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

QStringList QtPasteboard::types() const
{
    const QMimeData *mime = current();
    if (!mime)
        return {};
    return PasteboardType::typesForFormats(mime->formats(), mime->hasText());
}

std::optional<QByteArray> QtPasteboard::data(const QString &type) const
{
    const QMimeData *mime = current();
    if (!mime || !mime->hasFormat(type))
        return std::nullopt;
    return mime->data(type);
}

std::optional<QString> QtPasteboard::string() const
{
    const QMimeData *mime = current();
    if (!mime || !mime->hasText())
        return std::nullopt;
    return mime->text();
}

QList<QUrl> QtPasteboard::fileURLs() const
{
    const QMimeData *mime = current();
    QList<QUrl> urls;
    if (!mime || !mime->hasUrls())
        return urls;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            urls.append(url);
    }
    return urls;
}

void QtPasteboard::publish(const std::function<void(QMimeData &)> &change)
{
    auto *next = new QMimeData();
    // Keep what an earlier write of ours put there; after clearContents there is nothing.
    const QMimeData *mime = current();
    if (mime && m_lastOwnChange == m_changeCount) {
        for (const QString &format : mime->formats())
            next->setData(format, mime->data(format));
    }
    change(*next);
    install(next);
}

void QtPasteboard::install(QMimeData *mime)
{
    m_writing = true;
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    m_writing = false;
    m_lastOwnChange = ++m_changeCount;
}

void QtPasteboard::clearContents()
{
    install(new QMimeData());
}

void QtPasteboard::setData(const QByteArray &data, const QString &type)
{
    publish([&](QMimeData &mime) { mime.setData(type, data); });
}

void QtPasteboard::setString(const QString &text)
{
    publish([&](QMimeData &mime) {
        mime.setText(text);
        mime.setData(PasteboardType::string, text.toUtf8());
    });
}

void QtPasteboard::writeFileURLs(const QList<QUrl> &urls)
{
    publish([&](QMimeData &mime) { mime.setUrls(urls); });
}
