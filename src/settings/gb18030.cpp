#include "settings/gb18030.h"

#include <iconv.h>

#include <QList>

#include <cerrno>

namespace tavenra::settings {

namespace {

// An iconv descriptor kept open for the thread's life: opening one loads and unloads the
// converter's module each time, which cost more than all the parsing of a settings file.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool valid() const { return cd_ != iconv_t(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// One conversion. Input the converter cannot take is replaced, one unit at a time, by what
// replace() gives for the unit, and the conversion goes on.
template <typename Replace>
QByteArray convert(const Converter &converter, const QByteArray &input, int unitSize,
                   Replace replace)
{
    if (!converter.valid())
        return QByteArray();
    const iconv_t cd = converter.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    out.reserve(input.size() * 2);
    char buffer[4096];
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = size_t(input.size());
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, qsizetype(sizeof buffer - outLeft));
        if (r != size_t(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (cut short): replace one unit and go on.
        out.append(replace(static_cast<unsigned char>(*in)));
        const size_t skip = qMin(size_t(unitSize), inLeft);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

QByteArray toGb18030(const QString &text)
{
    // ASCII is the same in both: most names and values need no conversion.
    if (isAscii(text))
        return text.toLatin1();
    // UTF-32 input makes every character exactly one unit, so a replacement never splits one.
    // Only a lone surrogate can fail: GB18030 holds every character.
    QByteArray utf32;
    const QList<uint> units = text.toUcs4();
    utf32.reserve(units.size() * 4);
    for (uint u : units) {
        for (int shift = 0; shift < 32; shift += 8)
            utf32.append(char((u >> shift) & 0xFF));
    }
    thread_local const Converter encoder("GB18030", "UTF-32LE");
    return convert(encoder, utf32, 4, [](unsigned char) { return QByteArray("?"); });
}

QString fromGb18030(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    thread_local const Converter decoder("UTF-8", "GB18030");
    const QByteArray utf8 = convert(decoder, bytes, 1, [](unsigned char byte) {
        // GB18030 leaves 0x80 undefined; the Windows GBK code page, and glibc's, read it as
        // the euro sign.
        return byte == 0x80 ? QByteArray("\xE2\x82\xAC") : QByteArray("\xEF\xBF\xBD");
    });
    return QString::fromUtf8(utf8);
}

}  // namespace tavenra::settings
