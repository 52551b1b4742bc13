#pragma once

#include "platform/pasteboard.h"

#include <QObject>
#include <functional>
#include <memory>

class Dispatcher;
class MainQueue;
class QMimeData;
class ProvidedMimeData;
class X11SelectionReader;

// The general pasteboard on the system clipboard (the X11 CLIPBOARD selection). Qt announces
// other programs' changes (XFixes on X11); our own writes are announced as they are made. Given
// a dispatcher and the main queue, what another program offers is read on a worker with an X
// connection of its own, and any change ends a read still under way there; without them, or
// off X11, reading happens in place.
class QtPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    explicit QtPasteboard(
        Dispatcher *dispatcher = nullptr, MainQueue *mainQueue = nullptr, QObject *parent = nullptr);
    ~QtPasteboard() override;

    qint64 changeCount() const override { return m_changeCount; }
    QStringList types() const override;
    using PasteboardContents::data;
    std::optional<QByteArray> data(const QString &type, qint64 maxBytes) const override;
    std::optional<QString> string() const override;
    QList<QUrl> fileURLs() const override;

    void clearContents() override;
    void setData(const QByteArray &data, const QString &type) override;
    void setString(const QString &text) override;
    void writeFileURLs(const QList<QUrl> &urls) override;
    void setDataProvider(const QString &type, std::function<QByteArray()> provide) override;

    void readContents(ContentsReader read) override;

private:
    const QMimeData *current() const;
    // Publishes a copy of what we wrote so far plus one change.
    void publish(const std::function<void(ProvidedMimeData &)> &change);
    // Hands the clipboard our contents, counted as one change of ours; takes ownership.
    void install(QMimeData *mime);

    qint64 m_changeCount = 0;
    // The count right after our last write; equal to the count while nobody else wrote since.
    qint64 m_lastOwnChange = -1;
    bool m_writing = false;
    Dispatcher *m_dispatcher = nullptr;
    MainQueue *m_mainQueue = nullptr;
    // Shared with the reads still queued when the pasteboard goes.
    std::shared_ptr<X11SelectionReader> m_reader;
};
