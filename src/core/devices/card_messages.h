#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The weighbridge terminal's messages: SOH, a header of at least three
// characters whose 4th and 5th name the kind ("A1" a card, "A2" a key code),
// STX, the payload, ETX. The terminal sends them in whatever chunks the line
// delivers, so the bytes of a message begun in one chunk are kept until a
// later one completes it.
struct CardMessage
{
    enum class Kind
    {
        Card,  // "A1": a card was held to the reader; payload = card number
        Code,  // "A2": a key code typed at the terminal
        Other, // a well-formed message of another kind
    };
    Kind kind = Kind::Other;
    QString payload;

    bool operator==(const CardMessage &) const = default;
};

class CardMessageReader
{
public:
    // Garbage without an SOH would otherwise grow the buffer for as long as
    // the line is noisy; no real message comes near this length.
    static constexpr int kMaxMessageBytes = 256;

    // The messages that the chunk completes, in the order they end.
    // Malformed ones (no STX, STX first, a header too short) are dropped.
    QList<CardMessage> feed(const QByteArray &chunk);
    // The bytes of a message begun but not yet ended.
    const QByteArray &pending() const { return buffer_; }
    void clear() { buffer_.clear(); }

private:
    QByteArray buffer_;
    bool overflowed_ = false; // the bytes since the last SOH were too many: skip to the next
};
