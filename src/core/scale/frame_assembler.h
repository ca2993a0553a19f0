#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Cuts an indicator's byte stream into frames. A frame is everything between
// two STX bytes; what an indicator sends after its weight (unit, status,
// CR LF, ETX) stays in the frame and is cut off by the parser.
class FrameAssembler
{
public:
    static constexpr char kStx = 0x02;

    // A real frame is a few dozen bytes. A stream that never sends STX (a
    // wrongly configured indicator) must not grow the buffer for ever: beyond
    // this size the rest of the frame is dropped. The weight sits at the start
    // of a frame, so the kept part still gives the same reading.
    static constexpr qsizetype kMaxFrame = 4096;

    // The view is valid only during the call.
    using OnFrame = std::function<void(QByteArrayView frame)>;

    // Every STX completes the frame collected so far (an STX right after
    // another, or the first byte after start, completes an empty one).
    void feed(const char *bytes, qsizetype count, const OnFrame &on_frame);
    void clear() { buffer_.clear(); }
    const QByteArray &pending() const { return buffer_; }

private:
    void append(const char *bytes, qsizetype count);

    QByteArray buffer_;
};
