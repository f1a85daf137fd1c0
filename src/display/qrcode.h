#pragma once

#include <QByteArray>

#include <vector>

namespace tavenra::display {

// A QR code as a square of modules, dark or light, without its quiet zone (libqrencode,
// error correction level M, bytes as given). Empty when the text does not fit a QR code.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;  // row by row

    bool isEmpty() const { return size == 0; }
    bool at(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)]; }
};

QrMatrix qrMatrix(const QByteArray &text);

}  // namespace tavenra::display
