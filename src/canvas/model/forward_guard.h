#pragma once

#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <functional>

namespace LinkPreview {

// Decides which addresses link-preview requests may reach: the first request and every
// forwarding hop. By default a URL must be a web address with a safe host name whose
// every resolved address is global. Tests replace the resolver, or the whole rule.
class ForwardGuard
{
public:
    using Resolver = std::function<QList<QHostAddress>(const QString &host)>;
    using Rule = std::function<bool(const QUrl &url)>;

    static ForwardGuard &shared();

    bool allows(const QUrl &url) const;
    bool allowsByDefault(const QUrl &url) const;

    // An empty function puts the default back.
    void setResolver(Resolver resolver);
    void setRule(Rule rule);

private:
    ForwardGuard() = default;
    Resolver resolver() const;

    mutable QMutex m_mutex;
    Resolver m_resolver;
    Rule m_rule;
};

// Not loopback, private, shared, link-local, unique-local, multicast, reserved or
// documentation space, also when an IPv6 address carries an IPv4 one.
bool isGlobalAddress(const QHostAddress &address);

} // namespace LinkPreview
