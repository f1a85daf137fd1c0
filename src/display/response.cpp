/*
 * Builds the bytes of an HTTP answer from a status, a type and a body. plainAnswer and fullPage
 * fill a Response; bytes() then writes the status line, the headers and the body, choosing some
 * headers by the status or by cacheable.
 */
#include "display/response.h"

namespace tavenra::display {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    // An unlisted status still gets a phrase, so the status line stays complete.
    default:
        return "Error";
    }
}

QByteArray Response::bytes(bool headOnly) const
{
    QByteArray out;
    out.reserve(512 + (headOnly ? 0 : body.size()));
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    // The length of the full body even when headOnly leaves it out, as an answer to HEAD tells
    // what GET would send.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Content-Security-Policy: default-src 'self'; connect-src 'self' ws: wss:; "
           "img-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; form-action 'none'\r\n";
    // Repeats frame-ancestors 'none' for browsers that know just the older header.
    out += "X-Frame-Options: DENY\r\n";
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "Referrer-Policy: no-referrer\r\n";
    out += "Cross-Origin-Resource-Policy: same-origin\r\n";
    out += cacheable ? "Cache-Control: private, max-age=60\r\n" : "Cache-Control: no-store\r\n";
    if (status == 503)
        out += "Retry-After: 30\r\n";
    if (status == 405)
        out += "Allow: GET, HEAD\r\n";
    out += "Connection: close\r\n\r\n";
    if (!headOnly)
        out += body;
    return out;
}

Response plainAnswer(int status)
{
    Response r;
    r.status = status;
    // For 404 this is "404 Not Found" and a line feed.
    r.body = QByteArray::number(status) + ' ' + reasonPhrase(status) + '\n';
    return r;
}

Response fullPage()
{
    Response r;
    // This status also makes bytes() add Retry-After.
    r.status = 503;
    r.type = "text/html; charset=utf-8";
    r.body = QByteArrayLiteral(
        "<!DOCTYPE html>\n<html lang=\"zh\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>房间显示已满 / The room display is full</title></head><body>"
        "<h1>房间显示已满</h1><p>同时观看的屏幕已达上限。请稍后再打开此页面。</p>"
        "<h1 lang=\"en\">The room display is full</h1><p lang=\"en\">As many screens as it "
        "takes are watching. Open this page again later.</p></body></html>\n");
    return r;
}

}  // namespace tavenra::display
