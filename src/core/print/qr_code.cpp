#include "core/print/qr_code.h"

#include "core/print/document_texts.h"
#include "core/store/weighing_journal.h"

#include <qrencode.h>

QrCode qr_encode(const QString &text)
{
    QrCode out;
    const QByteArray utf8 = text.toUtf8();
    QRcode *code = QRcode_encodeData(int(utf8.size()),
                                     reinterpret_cast<const unsigned char *>(utf8.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return out;
    out.width = code->width;
    out.dark.resize(size_t(code->width) * size_t(code->width));
    for (size_t i = 0; i < out.dark.size(); ++i)
        out.dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return out;
}

QString weighing_proof_text(const w_record &record, int decimals, const QString &unit)
{
    const QDateTime when = record.weight_type == w_record::Single || record.time_out.isNull()
                               ? record.time_in
                               : record.time_out;
    return QStringList{
        QStringLiteral("Dokument: ") + record.weight_doc,
        QStringLiteral("Rejestracja: ") + record.registry,
        QStringLiteral("Netto: ") + mass_with_unit(record.weight_net, decimals, unit),
        QStringLiteral("Czas: ") + weighing_time_text(when),
        QStringLiteral("SHA-256: ") +
            QString::fromLatin1(weighing_journal::stored_record_hash(record, decimals))}
        .join(QLatin1Char('\n'));
}
