/*
 * Encodes bytes with libqrencode and copies the modules into a QrMatrix, which does not depend on
 * the library's memory.
 */
#include "display/qrcode.h"

#include <qrencode.h>

#include <memory>

namespace tavenra::display {

QrMatrix qrMatrix(const QByteArray &text)
{
    // Version 0 lets the library choose the smallest symbol that fits; on failure it returns null,
    // which becomes the empty matrix.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(text.size()),
                          reinterpret_cast<const unsigned char *>(text.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    QrMatrix m;
    if (!code)
        return m;
    m.size = code->width;
    m.dark.resize(size_t(m.size) * size_t(m.size));
    for (size_t i = 0; i < m.dark.size(); ++i)
        m.dark[i] = (code->data[i] & 1) != 0;  // the lowest bit: dark module
    return m;
}

}  // namespace tavenra::display
