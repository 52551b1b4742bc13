#pragma once

#include "platform/pasteboard.h"

#include <QMap>

// A pasteboard in memory. copyFromOtherApplication stands for another program's copy.
class FakePasteboard : public Pasteboard
{
public:
    qint64 changeCount() const override { return m_changeCount; }
    QStringList types() const override;
    std::optional<QByteArray> data(const QString &type) const override;
    std::optional<QString> string() const override;
    QList<QUrl> fileURLs() const override;

    void clearContents() override;
    void setData(const QByteArray &data, const QString &type) override;
    void setString(const QString &text) override;
    void writeFileURLs(const QList<QUrl> &urls) override;

    // Replaces the contents as another application would: one change.
    void copyFromOtherApplication(const QMap<QString, QByteArray> &contents);
    const QMap<QString, QByteArray> &contents() const { return m_contents; }

    // How often each accessor that reads contents was called, to check that polls stay cheap.
    mutable int contentReads = 0;

private:
    QMap<QString, QByteArray> m_contents;
    qint64 m_changeCount = 0;
};
