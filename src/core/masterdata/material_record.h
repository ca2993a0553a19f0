#pragma once

#include <QString>

// A material of material.txt, with its prices, VAT rate and stock. Masses
// are in the unit of the weighings (kilograms or megagrams).
struct m_record
{
    static constexpr int kNameWidth = 255;
    static constexpr int kCodeWidth = 15;

    QString name;           // field 1
    double min_stock = 0;   // field 2, the warning level
    double stock = 0;       // field 3
    bool observed = false;  // field 4, "T" or "N"
    double price_net = 0;   // field 5
    QString vat;            // field 6, as chosen from vat.txt
    double price_gross = 0; // field 7
    QString code;           // field 8
    qint64 card_code = 0;   // field 9, the card reader's code

    bool operator==(const m_record &) const = default;
};

// The system always writes numbers into fields 2, 3, 5, 7 and 9, but a line
// edited by hand may not hold one. Such a field reads as 0 and the parse
// returns false with `problem` naming the first such field.
bool material_line_parse(const QString &line, m_record *material, QString *problem = nullptr);
QString material_line_format(const m_record &material, int decimals);
