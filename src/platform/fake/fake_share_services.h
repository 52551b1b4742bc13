/*
 * Appends sharing requests to one list in call order and carries none of them out, so a test can
 * check both content and sequence.
 */
#pragma once

#include "platform/share_services.h"

#include <QList>
#include <QStringList>

// Records each request as (service, argument).
class FakeShareServices : public ShareServices
{
public:
    struct Call
    {
        QString service;
        QString argument;
        // Lets whole lists of calls be compared with ==; both strings must match.
        bool operator==(const Call &) const = default;
    };
    QList<Call> calls;

    void emailFile(const QString &path) override { calls.append({QStringLiteral("emailFile"), path}); }
    void emailText(const QString &text) override { calls.append({QStringLiteral("emailText"), text}); }
    void showInFileManager(const QString &path) override
    {
        calls.append({QStringLiteral("showInFileManager"), path});
    }
    void openWith(const QString &path) override { calls.append({QStringLiteral("openWith"), path}); }
};
