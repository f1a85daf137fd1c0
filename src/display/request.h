#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

namespace tavenra::display {

// The head of one HTTP/1.x request, as far as the room display reads one: the request line
// and the header fields, nothing of a body (the display takes none). Names of fields are
// kept in lower case.
struct RequestHead {
    QByteArray method;
    QByteArray path;   // without the query
    QByteArray query;  // after '?', undecoded
    QByteArray version;
    QList<std::pair<QByteArray, QByteArray>> fields;

    QByteArray field(const QByteArray &lowerName) const;
    // A value of the query (name=value&…), percent-decoded; nothing when absent.
    std::optional<QByteArray> queryValue(const QByteArray &name) const;
    // The request asks for a WebSocket (Upgrade: websocket, Connection: upgrade).
    bool wantsWebSocket() const;
    // It carries a body (a length above 0 or a transfer coding).
    bool hasBody() const;
};

// The end of a request head ("\r\n\r\n"), or -1 while it has not come.
qsizetype headEnd(const QByteArray &bytes);
// The head, up to and without its blank line; nothing when it is not HTTP/1.0 or 1.1 (a
// request line of three parts, fields of "name: value").
std::optional<RequestHead> parseHead(const QByteArray &head);

}  // namespace tavenra::display
