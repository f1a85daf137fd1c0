#pragma once

#include "link/link.h"

namespace tavenra::conference {

// Unit numbering: automatic, or a manual allocation led by the operator. Nothing is
// answered and the console keeps no state of it.
class Numbering {
public:
    explicit Numbering(link::Link &link) : link_(link) {}

    void autoNumber();           // B1 FF 0C 01 01 C2
    void startManual();          // B1 FF 0C 00 C2
    void download(int address);  // B1 FF 0D nn C2, nn brought into 0..255
    void stop();                 // B1 FF 0F 00 C2

private:
    link::Link &link_;
};

}  // namespace tavenra::conference
