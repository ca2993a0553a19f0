/*
 * Turns a text into a grid of QR modules through libqrencode, which is loaded on first use, and
 * builds the text that a document's code holds. qr_encode returns an empty code (width 0) when the
 * library is absent or refuses the text.
 */
#include "core/print/qr_code.h"

#include "core/print/document_texts.h"
#include "core/store/lazy_library.h"
#include "core/store/weighing_journal.h"

#include <QDebug>

#include <qrencode.h>

namespace {

struct QrApi
{
    decltype(&QRcode_encodeData) encode;
    decltype(&QRcode_free) free;
};

// Resolves the library once per run. A failure is warned about once, through the static told, and
// every later call then returns null.
const QrApi *qr_api()
{
    static const LoadedApi<QrApi> loaded =
        load_api<QrApi>(WAGA_SONAME_QRENCODE, [](LazyLibrary &l, QrApi &a) {
            return l.resolve("QRcode_encodeData", &a.encode) && l.resolve("QRcode_free", &a.free);
        });
    if (!loaded.api()) {
        static const bool told = [] {
            qWarning().noquote() << "waga:" << loaded.why;
            return true;
        }();
        Q_UNUSED(told);
    }
    return loaded.api();
}

} // namespace

QrCode qr_encode(const QString &text)
{
    QrCode out;
    const QrApi *api = qr_api();
    if (!api)
        return out; // printed without its code, as a text too long for one
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest version that holds the bytes.
    QRcode *code =
        api->encode(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0,
                    QR_ECLEVEL_M);
    if (!code)
        return out;
    out.width = code->width;
    // The library gives one byte per module, row by row, and only its lowest bit marks a dark
    // module. For example, a 21-module code fills 441 entries.
    out.dark.resize(size_t(code->width) * size_t(code->width));
    for (size_t i = 0; i < out.dark.size(); ++i)
        out.dark[i] = code->data[i] & 1;
    api->free(code);
    return out;
}

QString weighing_proof_text(const w_record &record, int decimals, const QString &unit)
{
    // A single weighing, or a record without a second time, shows the first weighing's time; any
    // other record shows the second's.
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
