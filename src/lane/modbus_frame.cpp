/*
 * Builds Modbus TCP request frames and judges the frames that answer them, with no socket
 * involved. request() assembles the PDU and then wraps it in the MBAP header. frame_size lets a
 * reader cut a byte stream into whole frames. judge_answer checks a cut frame against the Request
 * it answers: length, transaction, protocol, unit, then exception or function, then the data. It
 * returns at the first mismatch with an operator text.
 */
#include "lane/modbus_frame.h"

namespace modbus {

namespace {

// Big-endian 16-bit read; the caller must ensure `at + 1` lies inside `bytes`.
quint16 word(QByteArrayView bytes, qsizetype at)
{
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

void put_word(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

// The length field counts the unit byte and the PDU. Example: reading 10 inputs at 0 gives a
// 5-byte PDU, length 6, and a 12-byte frame.
Request request(quint16 transaction, quint8 unit, quint8 function, quint16 address, quint16 count,
                const QByteArray &data)
{
    Request r{transaction, unit, function, address, count, {}};
    QByteArray pdu;
    pdu.append(char(function));
    put_word(pdu, address);
    put_word(pdu, count);
    pdu.append(data);
    put_word(r.frame, transaction);
    put_word(r.frame, 0);
    put_word(r.frame, quint16(pdu.size() + 1));
    r.frame.append(char(unit));
    r.frame.append(pdu);
    return r;
}

// Names the exception codes 1–4, 6, 10 and 11. Any other code gives an empty text, and the caller
// then shows the number only.
QString exception_text(int code)
{
    switch (code) {
    case 1:
        return QString::fromUtf8("niedozwolona funkcja");
    case 2:
        return QString::fromUtf8("niedozwolony adres");
    case 3:
        return QString::fromUtf8("niedozwolona wartość");
    case 4:
        return QString::fromUtf8("awaria modułu");
    case 6:
        return QString::fromUtf8("moduł zajęty");
    case 10:
        return QString::fromUtf8("brak drogi przez bramkę");
    case 11:
        return QString::fromUtf8("brak odpowiedzi urządzenia za bramką");
    default:
        return {};
    }
}

// A refused answer has accepted false, no bits and no exception code unless the caller sets one.
Answer refused(const QString &why)
{
    Answer a;
    a.why = why;
    return a;
}

} // namespace

Request read_discrete_inputs(quint16 transaction, quint8 unit, quint16 address, quint16 count)
{
    return request(transaction, unit, ReadDiscreteInputs, address, count, {});
}

Request write_multiple_coils(quint16 transaction, quint8 unit, quint16 address,
                             const QList<bool> &values)
{
    // Packs the coils least significant bit first, ceil(n/8) bytes. Example: 10 values give 2
    // bytes, with value 9 in bit 1 of byte 1. The byte count is then put in front of the data.
    QByteArray data((values.size() + 7) / 8, '\0');
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values[i])
            data[i / 8] = char(quint8(data[i / 8]) | (1 << (i % 8)));
    data.prepend(char(data.size()));
    return request(transaction, unit, WriteMultipleCoils, address, quint16(values.size()), data);
}

qsizetype frame_size(QByteArrayView stream)
{
    // Under 6 bytes the length field itself has not all arrived yet.
    if (stream.size() < 6)
        return 0;
    const int length = word(stream, 4);
    // A length below 2 cannot hold even the unit and function bytes.
    if (length < 2 || length > kMaxLength)
        return -1;
    // The 6 bytes of transaction, protocol and length come before what the length counts. Example:
    // length 6 means a 12-byte frame.
    const qsizetype size = 6 + length;
    return stream.size() >= size ? size : 0;
}

Answer judge_answer(const Request &asked, QByteArrayView frame)
{
    // At least the 7-byte header and the function byte are needed before any field is read.
    if (frame.size() < kHeaderSize + 1)
        return refused(QString::fromUtf8("ramka niepełna (%1 B)").arg(frame.size()));
    const int transaction = word(frame, 0);
    const int protocol = word(frame, 2);
    const int length = word(frame, 4);
    const int unit = quint8(frame[6]);
    const QByteArrayView pdu = frame.sliced(kHeaderSize);
    const int function = quint8(pdu[0]);
    // The header's length must match the bytes actually given, so the data checks below cannot
    // read past the frame.
    if (length != frame.size() - 6)
        return refused(QString::fromUtf8("długość w nagłówku %1 B, w ramce %2 B")
                           .arg(length)
                           .arg(frame.size() - 6));
    if (transaction != asked.transaction)
        return refused(
            QString::fromUtf8("transakcja %1 zamiast %2").arg(transaction).arg(asked.transaction));
    if (protocol != 0)
        return refused(QString::fromUtf8("protokół %1 zamiast 0").arg(protocol));
    if (unit != asked.unit)
        return refused(QString::fromUtf8("jednostka %1 zamiast %2").arg(unit).arg(asked.unit));
    // An exception answer carries the request's function with bit 0x80 set, followed by a single
    // code byte.
    if (function == (asked.function | 0x80)) {
        if (pdu.size() != 2)
            return refused(QString::fromUtf8("wyjątek o długości %1 B").arg(pdu.size()));
        const int code = quint8(pdu[1]);
        const QString name = exception_text(code);
        Answer a = refused(name.isEmpty()
                               ? QString::fromUtf8("wyjątek Modbus %1").arg(code)
                               : QString::fromUtf8("wyjątek Modbus %1 (%2)").arg(code).arg(name));
        // The code is kept so callers can tell a module exception from other refusals.
        a.exception = code;
        return a;
    }
    if (function != asked.function)
        return refused(
            QString::fromUtf8("funkcja %1 zamiast %2").arg(function).arg(int(asked.function)));

    if (asked.function == ReadDiscreteInputs) {
        // Inputs come packed eight to a byte, so 10 inputs need 2 data bytes.
        const int expected = (asked.count + 7) / 8;
        if (pdu.size() < 2)
            return refused(QString::fromUtf8("ramka niepełna (%1 B)").arg(frame.size()));
        const int count = quint8(pdu[1]);
        if (count != expected)
            return refused(
                QString::fromUtf8("liczba bajtów danych %1 zamiast %2").arg(count).arg(expected));
        if (pdu.size() != 2 + count)
            return refused(QString::fromUtf8("liczba bajtów danych %1, w ramce %2 B")
                               .arg(count)
                               .arg(pdu.size() - 2));
        Answer a;
        a.accepted = true;
        a.bits.reserve(asked.count);
        // Bit i comes from byte i/8, bit i%8, the same order write_multiple_coils packs.
        for (int i = 0; i < asked.count; ++i)
            a.bits << ((quint8(pdu[2 + i / 8]) >> (i % 8)) & 1);
        return a;
    }
    // A write is answered by its address and count: anything else confirms
    // a write of other coils.
    if (pdu.size() != 5)
        return refused(QString::fromUtf8("potwierdzenie zapisu o długości %1 B").arg(pdu.size()));
    // Both the start address and the count of the echo must match. The message shows both as coil
    // ranges.
    if (word(pdu, 1) != asked.address || word(pdu, 3) != asked.count)
        return refused(QString::fromUtf8("potwierdzenie zapisu cewek %1-%2 zamiast %3-%4")
                           .arg(word(pdu, 1))
                           .arg(word(pdu, 1) + word(pdu, 3) - 1)
                           .arg(asked.address)
                           .arg(asked.address + asked.count - 1));
    // An accepted write carries no bits.
    Answer a;
    a.accepted = true;
    return a;
}

} // namespace modbus
