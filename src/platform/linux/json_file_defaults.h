#pragma once

#include "platform/defaults.h"

// The defaults domain as one JSON file, rewritten atomically on every change. A file that is no
// JSON object is set aside before the first write can replace it.
class JsonFileDefaults : public Defaults
{
public:
    explicit JsonFileDefaults(QString path);
    QString path() const { return m_path; }

    // $XDG_CONFIG_HOME/<identifier>/defaults.json
    static QString standardPath();

protected:
    void persist(const QJsonObject &values) override;

private:
    // Moves a damaged file aside as "defaults.json.bak" (".bak.2" ... when that holds an
    // earlier, different copy), unless such a copy holds these very bytes.
    void setAside(const QByteArray &bytes) const;

    QString m_path;
};
