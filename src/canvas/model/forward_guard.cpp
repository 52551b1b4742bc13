/*
 * Turns a URL into the one address a request may connect to, or into a refusal. A literal address
 * goes straight to the address rule; a name must first pass isSafeHost and is then resolved, and
 * each answer has to pass the rule. The default rule, isGlobalAddress, checks IPv4 against a table
 * of refused blocks and unpacks IPv4 carried inside IPv6 so that the same table judges it. The
 * resolver and the rule are shared state behind a mutex; they are copied out under the lock and
 * called after it is released.
 */
#include "canvas/model/forward_guard.h"

#include "canvas/model/canvas_item.h"
#include "canvas/model/link_preview.h"

#include <QHostInfo>
#include <QMutexLocker>
#include <algorithm>
#include <array>

namespace LinkPreview {

namespace {

// A block of IPv4 addresses: `prefix` counts the leading bits that `base` fixes. The remaining
// bits of `base` must be zero, or the comparison in isGlobal4 can never match.
struct Range
{
    quint32 base;
    int prefix;
};

constexpr quint32 ip4(quint32 a, quint32 b, quint32 c, quint32 d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

// Special-purpose IPv4 space that no public page lives in.
constexpr std::array<Range, 15> ip4Refused {{
    {ip4(0, 0, 0, 0), 8},
    {ip4(10, 0, 0, 0), 8},
    {ip4(100, 64, 0, 0), 10},
    {ip4(127, 0, 0, 0), 8},
    {ip4(169, 254, 0, 0), 16},
    {ip4(172, 16, 0, 0), 12},
    {ip4(192, 0, 0, 0), 24},
    {ip4(192, 0, 2, 0), 24},
    {ip4(192, 88, 99, 0), 24},
    {ip4(192, 168, 0, 0), 16},
    {ip4(198, 18, 0, 0), 15},
    {ip4(198, 51, 100, 0), 24},
    {ip4(203, 0, 113, 0), 24},
    {ip4(224, 0, 0, 0), 4},
    {ip4(240, 0, 0, 0), 4},
}};

bool isGlobal4(quint32 address)
{
    for (const Range &range : ip4Refused) {
        const quint32 mask = ~quint32(0) << (32 - range.prefix);
        if ((address & mask) == range.base)
            return false;
    }
    return true;
}

quint32 embedded4(const Q_IPV6ADDR &a, int at)
{
    return ip4(a[at], a[at + 1], a[at + 2], a[at + 3]);
}

bool startsWith(const Q_IPV6ADDR &a, std::initializer_list<quint8> bytes)
{
    int i = 0;
    for (const quint8 byte : bytes) {
        if (a[i++] != byte)
            return false;
    }
    return true;
}

// Leading bits of an IPv6 address against a prefix given in its first bytes.
bool inPrefix(const Q_IPV6ADDR &a, std::initializer_list<quint8> bytes, int prefix)
{
    int bit = 0;
    for (const quint8 byte : bytes) {
        const int take = std::min(8, prefix - bit);
        if (take <= 0)
            break;
        // The last byte may count in part: with prefix 28 the fourth byte gets take 4 and mask
        // 0xf0, so 0x20 to 0x2f all match 0x20.
        const quint8 mask = quint8(0xff << (8 - take));
        if ((a[bit / 8] & mask) != (byte & mask))
            return false;
        bit += 8;
    }
    return true;
}

bool isGlobal6(const Q_IPV6ADDR &a)
{
    // ::/96 holds ::, ::1 and the old IPv4-compatible form; ::ffff:0:0/96 the mapped form.
    if (startsWith(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        return a[10] == 0xff && a[11] == 0xff ? isGlobal4(embedded4(a, 12)) : false;
    if (startsWith(a, {0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0})) // IPv4-translated
        return isGlobal4(embedded4(a, 12));
    if (startsWith(a, {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0})) // NAT64
        return isGlobal4(embedded4(a, 12));
    if (startsWith(a, {0x00, 0x64, 0xff, 0x9b, 0x00, 0x01})) // local-use NAT64, a private network's own
        return false;
    if (startsWith(a, {0x20, 0x02})) // 6to4
        return isGlobal4(embedded4(a, 2));
    if ((a[0] & 0xfe) == 0xfc) // unique local
        return false;
    if (a[0] == 0xfe && (a[1] & 0x80) == 0x80) // link-local and the old site-local
        return false;
    if (a[0] == 0xff) // multicast
        return false;
    if (startsWith(a, {0x20, 0x01, 0x0d, 0xb8}) || startsWith(a, {0x20, 0x01, 0x00, 0x00})) // docs, Teredo
        return false;
    if (inPrefix(a, {0x20, 0x01, 0x00, 0x02, 0x00, 0x00}, 48) // benchmarking
        || inPrefix(a, {0x20, 0x01, 0x00, 0x20}, 28) // ORCHIDv2
        || inPrefix(a, {0x3f, 0xff, 0x00}, 20)) // documentation
        return false;
    return !startsWith(a, {0x01, 0x00, 0, 0, 0, 0, 0, 0}); // discard-only
}

// Blocks the calling thread until the look-up ends. A failed look-up gives an empty list, which
// destination() refuses.
QList<QHostAddress> systemResolve(const QString &host)
{
    return QHostInfo::fromName(host).addresses();
}

} // namespace

bool isGlobalAddress(const QHostAddress &address)
{
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol:
        return isGlobal4(address.toIPv4Address());
    case QAbstractSocket::IPv6Protocol:
        return isGlobal6(address.toIPv6Address());
    // A null address has neither protocol and is refused here.
    default:
        return false;
    }
}

ForwardGuard &ForwardGuard::shared()
{
    static ForwardGuard guard;
    return guard;
}

std::optional<QHostAddress> ForwardGuard::destination(const QUrl &url) const
{
    if (!url.isValid() || !isWebURL(url.toString(QUrl::FullyEncoded)))
        return std::nullopt;
    // Copied once, so a rule set meanwhile cannot split this call between two rules.
    const AddressRule allowed = addressRule();
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    // A host that is already an address needs no look-up; the rule alone decides.
    const QHostAddress literal(url.host());
    if (!literal.isNull())
        return allowed(literal, port) ? std::optional(literal) : std::nullopt;
    if (!isSafeHost(url))
        return std::nullopt;
    const QList<QHostAddress> addresses = resolver()(url.host());
    if (addresses.isEmpty())
        return std::nullopt;
    // One refused answer refuses the whole name, even when the first answer would pass.
    for (const QHostAddress &address : addresses) {
        if (!allowed(address, port))
            return std::nullopt;
    }
    return addresses.first();
}

void ForwardGuard::setResolver(Resolver resolver)
{
    const QMutexLocker lock(&m_mutex);
    m_resolver = std::move(resolver);
}

void ForwardGuard::setAddressRule(AddressRule rule)
{
    const QMutexLocker lock(&m_mutex);
    m_addressRule = std::move(rule);
}

// Returns a copy, so a slow look-up runs without the lock and does not hold up a setter.
ForwardGuard::Resolver ForwardGuard::resolver() const
{
    const QMutexLocker lock(&m_mutex);
    return m_resolver ? m_resolver : Resolver(systemResolve);
}

ForwardGuard::AddressRule ForwardGuard::addressRule() const
{
    const QMutexLocker lock(&m_mutex);
    return m_addressRule
        ? m_addressRule
        : AddressRule([](const QHostAddress &address, int) { return isGlobalAddress(address); });
}

} // namespace LinkPreview
