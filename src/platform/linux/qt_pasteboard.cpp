/*
 * Serves the clipboard through Qt and keeps a change count that tells our writes from those of
 * other programs. Writes that add something go through publish, which copies our earlier contents
 * into a new object, applies one change and hands it to install; clearContents installs an empty
 * object. Our own contents are read in place, as is everything when there is no reader. Other
 * reads run on a serial queue, and the function a read returns goes back to the main queue. A
 * change of either kind abandons the read under way.
 */
#include "platform/linux/qt_pasteboard.h"

#include "platform/linux/x11_selection_reader.h"
#include "platform/linux/x11_support.h"
#include "platform/main_queue.h"
#include "platform/serial_queue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>

// Clipboard contents some of whose formats are made only when a client asks for them, once:
// X11 hands data over on request, so an encoding nobody pastes costs nothing.
class ProvidedMimeData : public QMimeData
{
public:
    void setProvider(const QString &type, std::function<QByteArray()> provide)
    {
        m_providers.insert(type, std::move(provide));
        // Bytes made by an earlier provider of this type must not answer for the new one.
        m_made.remove(type);
    }

    // Takes over what another one offers, without making what it has not made yet.
    void copyFrom(const QMimeData &other)
    {
        const auto *provided = dynamic_cast<const ProvidedMimeData *>(&other);
        for (const QString &format : other.formats()) {
            // A format not made yet passes on its provider; one already made is copied as bytes,
            // so its provider is not run again.
            if (provided && provided->m_providers.contains(format) && !provided->m_made.contains(format))
                m_providers.insert(format, provided->m_providers.value(format));
            else
                setData(format, other.data(format));
        }
    }

    bool hasFormat(const QString &type) const override
    {
        return m_providers.contains(type) || QMimeData::hasFormat(type);
    }

    QStringList formats() const override
    {
        QStringList all = QMimeData::formats();
        for (auto it = m_providers.cbegin(); it != m_providers.cend(); ++it) {
            if (!all.contains(it.key()))
                all.append(it.key());
        }
        return all;
    }

protected:
    QVariant retrieveData(const QString &type, QMetaType preferred) const override
    {
        const auto provider = m_providers.constFind(type);
        if (provider == m_providers.cend())
            return QMimeData::retrieveData(type, preferred);
        // The first request runs the provider and keeps its bytes; later ones are answered from
        // m_made, even when the bytes are empty.
        auto made = m_made.constFind(type);
        if (made == m_made.cend())
            made = m_made.insert(type, (*provider)());
        return *made;
    }

private:
    QHash<QString, std::function<QByteArray()>> m_providers;
    mutable QHash<QString, QByteArray> m_made;
};

namespace {
const QString readQueue = QStringLiteral("tavelko.clipboard.read");
} // namespace

QtPasteboard::QtPasteboard(Dispatcher *dispatcher, MainQueue *mainQueue, QObject *parent)
    : QObject(parent)
    , m_dispatcher(dispatcher)
    , m_mainQueue(mainQueue)
{
    Display *display = x11Display();
    m_announcesChanges = display && hasXFixes(display);
    if (display && dispatcher && mainQueue)
        m_reader = std::make_shared<X11SelectionReader>(displayName(display));
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        // Our own writes were counted when they were made.
        if (mode != QClipboard::Clipboard || m_writing)
            return;
        // What a read still under way would bring is no longer on the clipboard.
        if (m_reader)
            m_reader->abandonRead();
        ++m_changeCount;
        announceChange();
    });
}

QtPasteboard::~QtPasteboard()
{
    if (m_reader)
        m_reader->abandonRead();
}

void QtPasteboard::readContents(ContentsReader read)
{
    // Our own contents are read in place: we answer ourselves.
    if (!m_reader || QGuiApplication::clipboard()->ownsClipboard()) {
        Pasteboard::readContents(std::move(read));
        return;
    }
    MainQueue *mainQueue = m_mainQueue;
    // The block holds the reader and the main queue but not this, so it can run after the
    // pasteboard is gone; the main queue must outlive it.
    m_dispatcher->serialQueue(readQueue).async([reader = m_reader, read = std::move(read), mainQueue] {
        std::function<void()> then = read(reader->contents());
        // What the answers hold goes now, not when the next copy is read.
        reader->endRead();
        if (then)
            mainQueue->async(std::move(then));
    });
}

const QMimeData *QtPasteboard::current() const
{
    // The clipboard owns the object and a later change may delete it, so callers fetch it anew
    // each time.
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

QStringList QtPasteboard::types() const
{
    const QMimeData *mime = current();
    if (!mime)
        return {};
    return PasteboardType::typesForFormats(mime->formats(), mime->hasText());
}

std::optional<QByteArray> QtPasteboard::data(const QString &type, qint64 maxBytes) const
{
    const QMimeData *mime = current();
    // Tells a missing format from an empty one; QMimeData::data returns an empty array for both.
    if (!mime || !mime->hasFormat(type))
        return std::nullopt;
    return bounded(mime->data(type), maxBytes);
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

void QtPasteboard::publish(const std::function<void(ProvidedMimeData &)> &change)
{
    auto *next = new ProvidedMimeData();
    // Keep what an earlier write of ours put there; after clearContents there is nothing.
    const QMimeData *mime = current();
    // After our write both counts are, say, 5; a change by another program makes m_changeCount 6,
    // and our next write starts from nothing.
    if (mime && m_lastOwnChange == m_changeCount)
        next->copyFrom(*mime);
    change(*next);
    // The copy above has to come first: the clipboard drops the old object once it takes this one.
    install(next);
}

void QtPasteboard::install(QMimeData *mime)
{
    // setMimeData emits changed before it returns; the flag keeps the handler from counting this
    // write a second time.
    m_writing = true;
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    m_writing = false;
    if (m_reader)
        m_reader->abandonRead();
    m_lastOwnChange = ++m_changeCount;
    announceOwnWrite();
}

void QtPasteboard::clearContents()
{
    install(new QMimeData());
}

void QtPasteboard::setData(const QByteArray &data, const QString &type)
{
    publish([&](ProvidedMimeData &mime) { mime.setData(type, data); });
}

// The provider runs when the format is first asked for, so it must still own whatever it needs by
// then.
void QtPasteboard::setDataProvider(const QString &type, std::function<QByteArray()> provide)
{
    publish([&](ProvidedMimeData &mime) { mime.setProvider(type, std::move(provide)); });
}

void QtPasteboard::setString(const QString &text)
{
    // Both formats go in with one publish, so the text counts as one change.
    publish([&](ProvidedMimeData &mime) {
        mime.setText(text);
        mime.setData(PasteboardType::string, text.toUtf8());
    });
}

void QtPasteboard::writeFileURLs(const QList<QUrl> &urls)
{
    publish([&](ProvidedMimeData &mime) { mime.setUrls(urls); });
}
