#include "core/devices/card_messages.h"

namespace {

constexpr char kSoh = 0x01;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

// The whole message from after SOH up to ETX; false when it is no message.
bool read_message(const QByteArray &text, CardMessage *message)
{
    const qsizetype stx = text.indexOf(kStx);
    // Header of at least three characters plus the two of the kind, and a
    // payload of at least one.
    if (text.size() <= 6 || stx <= 0)
        return false;
    const QByteArray kind = text.mid(3, 2);
    if (kind == "A1")
        message->kind = CardMessage::Kind::Card;
    else if (kind == "A2")
        message->kind = CardMessage::Kind::Code;
    else
        message->kind = CardMessage::Kind::Other;
    message->payload = QString::fromLatin1(text.mid(stx + 1));
    return true;
}

} // namespace

QList<CardMessage> CardMessageReader::feed(const QByteArray &chunk)
{
    QList<CardMessage> messages;
    for (const char byte : chunk) {
        if (byte == kSoh) {
            buffer_.clear();
            overflowed_ = false;
        } else if (byte == kEtx) {
            CardMessage message;
            if (!overflowed_ && read_message(buffer_, &message))
                messages.append(message);
            buffer_.clear();
            overflowed_ = false;
        } else if (!overflowed_) {
            if (buffer_.size() >= kMaxMessageBytes) {
                buffer_.clear();
                overflowed_ = true;
            } else {
                buffer_.append(byte);
            }
        }
    }
    return messages;
}
