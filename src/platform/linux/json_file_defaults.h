#pragma once

#include "platform/defaults.h"

// The defaults domain as one JSON file, rewritten atomically on every change.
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
    QString m_path;
};
