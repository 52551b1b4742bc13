/*
 * Gives network tests a local HTTP peer and scoped overrides for the shared forward guard. A test
 * registers responses by path, runs its client, then inspects the recorded requests. Incoming
 * bytes gather per socket until the request head is complete, and then the matching response is
 * written. The server has to be constructed before the address override, which reads its port, and
 * both override classes hand the guard an empty function when they go out of scope.
 */
#pragma once

#include "canvas/model/forward_guard.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <optional>

// A small HTTP/1.1 server on 127.0.0.1 for one test: a fixed response per path, each
// connection answered once and closed. It runs on the test's thread, so whatever waits
// for it must spin an event loop there.
class TestHttpServer
{
public:
    struct Response
    {
        // The helpers below fill this struct by position, so status, headers and body must stay
        // first and in this order.
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Without a length the body ends where the connection closes.
        bool announceLength = true;
        // Headers and this part of the body are sent, then nothing more.
        std::optional<qsizetype> stallAfter {};
    };
    struct Request
    {
        QByteArray path;
        QByteArray userAgent;
        QByteArray host;
    };

    explicit TestHttpServer(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
    {
        // No port is given, so the system picks a free one. Listening in the constructor makes
        // port() and url() usable straight away.
        m_server.listen(address);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path) const
    {
        return QUrl(
            QStringLiteral("http://%1:%2%3").arg(m_server.serverAddress().toString()).arg(port()).arg(path));
    }
    // Registering a path again replaces its response. Lookup is by the exact request target, so a
    // query string is part of the key.
    void serve(const QByteArray &path, Response response) { m_routes.insert(path, std::move(response)); }
    void serveHtml(const QByteArray &path, const QByteArray &html)
    {
        serve(path, {200, {{"Content-Type", "text/html; charset=utf-8"}}, html});
    }
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302)
    {
        serve(path, {status, {{"Location", location}}, {}});
    }
    const QList<Request> &requests() const { return m_requests; }
    bool wasRequested(const QByteArray &path) const
    {
        for (const Request &request : m_requests) {
            if (request.path == path)
                return true;
        }
        return false;
    }

private:
    void accept()
    {
        // One newConnection signal may stand for several queued connections, so the queue is
        // drained.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(*socket); });
        }
    }

    void answer(QTcpSocket &socket)
    {
        // A request can arrive in pieces. The reference creates an empty buffer on first use and
        // keeps growing it over later readyRead signals until the blank line shows up.
        QByteArray &head = m_pending[&socket];
        head += socket.readAll();
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // The lines are copied out before the buffer is removed, because removal leaves head
        // dangling.
        const QList<QByteArray> lines = head.left(end).split('\n');
        m_pending.remove(&socket);
        Request request;
        // value() yields an empty array when the line or token is absent, so a malformed request
        // line ends up as an empty path instead of an out-of-range access.
        request.path = lines.value(0).split(' ').value(1);
        for (const QByteArray &line : lines) {
            // Header names are case-insensitive, so a lowered copy is matched while the value is
            // cut from the original line. The offsets 11 and 5 are the prefix lengths, and
            // trimmed() also drops the carriage return left by splitting on the newline.
            if (line.toLower().startsWith("user-agent:"))
                request.userAgent = line.mid(11).trimmed();
            if (line.toLower().startsWith("host:"))
                request.host = line.mid(5).trimmed();
        }
        // Recorded before the route lookup, so requests answered with 404 count in wasRequested()
        // as well.
        m_requests.append(request);
        const Response response = m_routes.value(request.path, Response {404, {}, "missing"});
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\nConnection: close\r\n";
        for (const auto &[name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        if (response.announceLength)
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        // The socket stays open here. With announceLength set, the header has promised the full
        // body size, so the client keeps waiting for the rest. A value of 0 sends the headers
        // alone, which differs from an unset one.
        if (response.stallAfter) {
            socket.write(out + "\r\n" + response.body.left(*response.stallAfter));
            return;
        }
        socket.write(out + "\r\n" + response.body);
        // Closes once the written bytes have gone out, so the response isn't cut short.
        socket.disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Response> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<Request> m_requests;
};

// Lets requests reach the test's own server, and nothing else the default would refuse.
class AllowServer
{
public:
    explicit AllowServer(const TestHttpServer &server)
    {
        // The port is captured by value, so the rule holds no reference to the server.
        const quint16 port = server.port();
        LinkPreview::ForwardGuard::shared().setAddressRule([port](const QHostAddress &address, int to) {
            return (address == QHostAddress(QHostAddress::LocalHost) && to == port)
                || LinkPreview::isGlobalAddress(address);
        });
    }
    ~AllowServer() { LinkPreview::ForwardGuard::shared().setAddressRule({}); }
};

// Installs a resolver on the shared guard for one scope. The destructor sets an empty resolver and
// doesn't bring back an earlier one, so instances shouldn't be nested.
class ScopedResolver
{
public:
    explicit ScopedResolver(LinkPreview::ForwardGuard::Resolver resolver)
    {
        LinkPreview::ForwardGuard::shared().setResolver(std::move(resolver));
    }
    ~ScopedResolver() { LinkPreview::ForwardGuard::shared().setResolver({}); }
};
