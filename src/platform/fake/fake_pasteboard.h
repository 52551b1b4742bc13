#pragma once

#include "platform/pasteboard.h"

#include <QMap>

// A pasteboard in memory. copyFromOtherApplication stands for another program's copy.
class FakePasteboard : public Pasteboard
{
public:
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
    // In place, unless reads are held.
    void readContents(ContentsReader read) override;

    // Replaces the contents as another application would: one change, announced when the
    // pasteboard announces changes.
    void copyFromOtherApplication(const QMap<QString, QByteArray> &contents);
    // Whether changes are announced (as on X11) or have to be polled; set before observing.
    // Announced, our own writes are announced too to those that ask for every change.
    void setAnnouncesChanges(bool announces) { m_announcesChanges = announces; }
    // The data made so far; a type offered on demand appears once someone asked for it.
    const QMap<QString, QByteArray> &contents() const { return m_contents; }
    // Types offered on demand whose data nobody asked for yet.
    QStringList unmadeTypes() const { return m_providers.keys(); }

    // Held reads wait, as reads of a slow owner do, until releaseReads() runs them in order
    // against the contents as they are then.
    void holdReads(bool hold) { m_holdReads = hold; }
    void releaseReads();
    // Runs the oldest held read only, and holds those it starts; false when none was held.
    bool releaseOneRead();

    // The owner stops answering when `type` is asked for, as one past its deadline does: that
    // answer and every later one give nothing, and the read counts as cut short. Until the
    // next copy.
    void stopAnsweringAt(const QString &type) { m_stopsAt = type; }
    bool isCutShort() const override { return m_cutShort; }

    // How often each accessor that reads contents was called, to check that polls stay cheap.
    mutable int contentReads = 0;

private:
    const QByteArray *make(const QString &type) const;

    mutable QMap<QString, QByteArray> m_contents;
    mutable QMap<QString, std::function<QByteArray()>> m_providers;
    qint64 m_changeCount = 0;
    bool m_holdReads = false;
    QString m_stopsAt;
    mutable bool m_cutShort = false;
    QList<ContentsReader> m_heldReads;
};
