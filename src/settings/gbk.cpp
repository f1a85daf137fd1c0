#include "settings/gbk.h"

#include <iconv.h>

#include <QList>

#include <cerrno>
#include <vector>

namespace tavenra::settings {

namespace {

// One conversion with iconv, skipping over what the target cannot hold.
QByteArray convert(const char *to, const char *from, const QByteArray &input,
                   const QByteArray &replacement, int unitSize)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return QByteArray();
    QByteArray out;
    std::vector<char> buffer(4096);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), int(buffer.size() - outLeft));
        if (r != size_t(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (cut short): replace one unit and go on.
        out.append(replacement);
        const size_t skip = qMin(size_t(unitSize), inLeft);
        in += skip;
        inLeft -= skip;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv_close(cd);
    return out;
}

}  // namespace

QByteArray toGbk(const QString &text)
{
    // UTF-32 input makes every character exactly one unit, so a replacement never splits one.
    QByteArray utf32;
    const QList<uint> units = text.toUcs4();
    utf32.reserve(units.size() * 4);
    for (uint u : units) {
        for (int shift = 0; shift < 32; shift += 8)
            utf32.append(char((u >> shift) & 0xFF));
    }
    return convert("GBK", "UTF-32LE", utf32, QByteArray("?"), 4);
}

QString fromGbk(const QByteArray &bytes)
{
    const QByteArray utf8 = convert("UTF-8", "GBK", bytes, QByteArray("\xEF\xBF\xBD"), 1);
    return QString::fromUtf8(utf8);
}

}  // namespace tavenra::settings
