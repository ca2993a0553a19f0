#pragma once

#include "core/store/record.h"

#include <QString>

#include <vector>

// The QR code a weighing document can carry: what the weighing was and the
// SHA-256 of its record as stored, for an auditor's phone or `waga verify
// --code`.

struct QrCode
{
    int width = 0;          // modules per side; 0 when the text could not be encoded
    std::vector<bool> dark; // row by row

    bool at(int x, int y) const { return dark[size_t(y) * size_t(width) + size_t(x)]; }
};

// Byte mode, error correction level M, the smallest version that holds it.
QrCode qr_encode(const QString &text);

// The lines the code holds: document number, registration, net mass with
// its unit, the time of the weighing and the record's SHA-256.
QString weighing_proof_text(const w_record &record, int decimals, const QString &unit);
