/*
 * Turns the raw bytes of a request head into a RequestHead and answers questions about it. headEnd
 * finds where the head stops, parseHead takes the bytes before that point and refuses the whole
 * head at the first malformed line, and the member functions then search the stored fields and
 * query.
 */
#include "display/request.h"

#include <QUrl>

namespace tavenra::display {

namespace {

bool isToken(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || QByteArray("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// The token has to be given in lower case; the list "keep-alive, Upgrade" then matches "upgrade".
bool hasToken(const QByteArray &list, const QByteArray &token)
{
    for (const QByteArray &part : list.split(','))
        if (part.trimmed().toLower() == token)
            return true;
    return false;
}

}  // namespace

QByteArray RequestHead::field(const QByteArray &lowerName) const
{
    // The first of several equal names wins, and an absent field looks like an empty one.
    for (const auto &[name, value] : fields)
        if (name == lowerName)
            return value;
    return QByteArray();
}

std::optional<QByteArray> RequestHead::queryValue(const QByteArray &name) const
{
    // Split before decoding, so an encoded & stays in its value: a=1%262 gives "1&2". A name
    // without = yields an empty value, not nothing.
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray n = eq < 0 ? pair : pair.left(eq);
        if (n == name)
            return QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : pair.mid(eq + 1));
    }
    return std::nullopt;
}

bool RequestHead::wantsWebSocket() const
{
    return field("upgrade").trimmed().toLower() == "websocket" &&
           hasToken(field("connection"), "upgrade");
}

bool RequestHead::hasBody() const
{
    const QByteArray length = field("content-length").trimmed();
    return (!length.isEmpty() && length != "0") || !field("transfer-encoding").isEmpty();
}

qsizetype headEnd(const QByteArray &bytes) { return bytes.indexOf("\r\n\r\n"); }

std::optional<RequestHead> parseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    RequestHead r;
    // Two spaces in a row make an empty extra part, so such a line is refused.
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || !isToken(parts[0]))
        return std::nullopt;
    r.method = parts[0];
    r.version = parts[2];
    if (r.version != "HTTP/1.1" && r.version != "HTTP/1.0")
        return std::nullopt;
    const QByteArray &target = parts[1];
    if (!target.startsWith('/'))
        return std::nullopt;
    const qsizetype q = target.indexOf('?');
    r.path = q < 0 ? target : target.left(q);
    r.query = q < 0 ? QByteArray() : target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        // isToken also refuses a space before the colon and a continuation line that begins with
        // one. The first colon alone splits: "Host: a:80" gives "host" and "a:80".
        if (colon <= 0 || !isToken(line.left(colon)))
            return std::nullopt;
        r.fields.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }
    return r;
}

}  // namespace tavenra::display
