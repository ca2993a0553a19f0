#include "core/scale/frame_assembler.h"

#include <cstring>

void FrameAssembler::append(const char *bytes, qsizetype count)
{
    const qsizetype room = kMaxFrame - buffer_.size();
    if (room > 0)
        buffer_.append(bytes, qMin(count, room));
}

void FrameAssembler::feed(const char *bytes, qsizetype count, const OnFrame &on_frame)
{
    const char *p = bytes;
    const char *end = bytes + (count > 0 ? count : 0);
    while (p < end) {
        const void *stx = std::memchr(p, kStx, size_t(end - p));
        if (!stx) {
            append(p, end - p);
            return;
        }
        const char *at = static_cast<const char *>(stx);
        if (buffer_.isEmpty()) {
            // The whole frame is in this chunk: no copy.
            on_frame(QByteArrayView(p, qMin<qsizetype>(at - p, kMaxFrame)));
        } else {
            append(p, at - p);
            on_frame(QByteArrayView(buffer_));
            // resize, not clear: the capacity is kept for the next frame.
            buffer_.resize(0);
        }
        p = at + 1;
    }
}
