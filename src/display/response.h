#pragma once

#include <QByteArray>

namespace tavenra::display {

// One HTTP response of the room display, as bytes: the status line, the headers every
// answer carries (no framing by other sites, scripts and connections only from the console
// itself, no sniffing, no referrer: the key is in the address), the type and length of the
// body, and the end of the connection. Every answer closes its connection.
struct Response {
    int status = 200;
    QByteArray type = "text/plain; charset=utf-8";
    QByteArray body;
    // Pages and scripts may be kept by a proxy for a while; the state never.
    bool cacheable = false;

    QByteArray bytes(bool headOnly = false) const;
};

QByteArray reasonPhrase(int status);

// The fixed answers: a few words, never a detail of why.
Response plainAnswer(int status);
// The answer to a page asked for while the display has all the viewers it takes: a page that
// says so, in both languages.
Response fullPage();

}  // namespace tavenra::display
