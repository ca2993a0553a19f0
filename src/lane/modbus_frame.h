#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Modbus TCP frames as the lane's I/O module exchanges them, apart from any
// socket: each request and each answer is an MBAP header (transaction id,
// protocol id 0, length of what follows, unit id) and a PDU. The unit id is
// the point of doing this ourselves: a gateway or a second module on the same
// address answers with another unit, and its inputs are not the lane's.
namespace modbus {

constexpr int kHeaderSize = 7;
// Modbus TCP carries at most 253 bytes of PDU: the length field counts the
// unit id and the PDU, so anything outside 2..254 is not a frame.
constexpr int kMaxLength = 254;
constexpr int kMaxReadInputs = 2000;
constexpr int kMaxWriteCoils = 1968;

enum Function : quint8
{
    ReadDiscreteInputs = 0x02,
    WriteMultipleCoils = 0x0F,
};

// A request as sent, kept to judge its answer.
struct Request
{
    quint16 transaction = 0;
    quint8 unit = 0;
    quint8 function = 0;
    quint16 address = 0;
    quint16 count = 0;
    QByteArray frame; // the bytes to send
};

// `count` (1..kMaxReadInputs) discrete inputs from `address`.
Request read_discrete_inputs(quint16 transaction, quint8 unit, quint16 address, quint16 count);
// Coils from `address`, values[i] the coil at address + i (1..kMaxWriteCoils).
Request write_multiple_coils(quint16 transaction, quint8 unit, quint16 address,
                             const QList<bool> &values);

// How many bytes the frame at the front of `stream` takes: 0 while its
// header or body has not all come, -1 when its length field is one no
// Modbus frame has (the stream cannot be cut into frames any more).
qsizetype frame_size(QByteArrayView stream);

// What an answer says of the request it answers.
struct Answer
{
    bool accepted = false;
    // Refused: why, in the operator's words (after "odpowiedź odrzucona: ").
    QString why;
    // The module's exception code when it answered with one (refused too).
    int exception = 0;
    // Discrete inputs read: `count` of them from the request's address.
    QList<bool> bits;
};

// Accepts `frame` only as the answer to `asked`: its transaction, protocol
// 0, its unit, its function, and a length and byte count that agree with
// the request and with each other.
Answer judge_answer(const Request &asked, QByteArrayView frame);

} // namespace modbus
