#pragma once

#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace LinkPreview {

// Decides which addresses link-preview requests may reach: the first request and every
// forwarding hop. A host name is looked up once, here, and the request connects to the address
// this look-up gave, so a name cannot answer one address to the check and another to the
// connection. By default a URL must be a web address with a safe host name whose every
// resolved address is global. Tests replace the resolver, or the rule on addresses.
class ForwardGuard
{
public:
    using Resolver = std::function<QList<QHostAddress>(const QString &host)>;
    using AddressRule = std::function<bool(const QHostAddress &address, int port)>;

    static ForwardGuard &shared();

    // The address a request to `url` must connect to; none when the request is refused.
    std::optional<QHostAddress> destination(const QUrl &url) const;
    bool allows(const QUrl &url) const { return destination(url).has_value(); }

    // An empty function puts the default back.
    void setResolver(Resolver resolver);
    void setAddressRule(AddressRule rule);

private:
    ForwardGuard() = default;
    Resolver resolver() const;
    AddressRule addressRule() const;

    mutable QMutex m_mutex;
    Resolver m_resolver;
    AddressRule m_addressRule;
};

// Not loopback, private, shared, link-local, unique-local, multicast, reserved or
// documentation space, also when an IPv6 address carries an IPv4 one.
bool isGlobalAddress(const QHostAddress &address);

} // namespace LinkPreview
