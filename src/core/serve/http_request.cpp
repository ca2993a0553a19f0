/*
 * Parses HTTP/1.x request heads for the connection layer in two steps. head_length finds where the
 * head ends in the bytes received so far, or says that it can never end within HeadLimits.
 * parse_head then splits the complete head into lines with head_lines and checks the request line
 * and version. It normalises the target, reads the fields, and sets content_length and the refusal
 * status. Once the request is built, HttpRequest's value, lists and keeps_alive look fields up by
 * name in any case.
 */
#include "core/serve/http_request.h"

namespace {

// The token characters of HTTP field names: letters, digits and the symbols listed; anything else,
// a blank included, makes a name malformed.
bool is_tchar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// The comparison is exact and case-sensitive, so "get" gives Unknown; an Unknown method is not
// refused here and is left to the host's routes.
HttpRequest::Method method_of(const QByteArray &name)
{
    using M = HttpRequest::Method;
    static const QPair<const char *, M> kMethods[] = {
        {"GET", M::Get},         {"HEAD", M::Head},     {"POST", M::Post},
        {"PUT", M::Put},         {"DELETE", M::Delete}, {"PATCH", M::Patch},
        {"OPTIONS", M::Options}, {"TRACE", M::Trace},   {"CONNECT", M::Connect},
    };
    for (const auto &[text, method] : kMethods)
        if (name == text)
            return method;
    return M::Unknown;
}

// Lines end in CR LF; a bare LF is taken too, as clients written by hand send it.
QList<QByteArray> head_lines(const QByteArray &head)
{
    // Example: "A\r\nB\r\n\r\n" splits into "A\r", "B\r", "\r" and "", which become "A", "B", ""
    // and "", and the trailing empties, left by the head's closing blank line, are dropped.
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// An empty result means either no such field or a field with an empty value; callers cannot tell
// them apart.
QByteArray HttpRequest::value(const QByteArray &name) const
{
    for (const auto &[n, v] : fields)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool HttpRequest::lists(const QByteArray &name, const QByteArray &item) const
{
    // Every field of the name is searched, so "Connection: keep-alive" on one line and
    // "Connection: close" on another are both found.
    for (const auto &[n, v] : fields) {
        if (n.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : v.split(','))
            if (part.trimmed().compare(item, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

bool HttpRequest::keeps_alive() const
{
    // An upgrade that is not made ends the connection with its answer: the
    // client waits for its own protocol, not for another HTTP answer.
    if (lists("connection", "close") || lists("connection", "upgrade"))
        return false;
    // HTTP/1.0 closes after each answer unless the client asked otherwise.
    return minor_version >= 1 || lists("connection", "keep-alive");
}

qsizetype head_length(const QByteArray &bytes, const HeadLimits &limits, int *refusal)
{
    *refusal = 0;
    const qsizetype first_line = bytes.indexOf('\n');
    // A request line longer than line_bytes is refused as soon as that is certain: either no LF
    // has come within line_bytes + 1 bytes, or the first LF lies past line_bytes.
    if ((first_line < 0 && bytes.size() > limits.line_bytes) || first_line > limits.line_bytes) {
        *refusal = 414;
        return 0;
    }
    // The empty line: LF LF, or LF CR LF.
    qsizetype end = -1;
    // Example: "GET / HTTP/1.1\r\n\r\n" has its first LF at 15, followed by CR at 16 and LF at 17,
    // so the head's length is 18.
    for (qsizetype at = bytes.indexOf('\n'); at >= 0 && at < bytes.size();
         at = bytes.indexOf('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            end = at + 2;
            break;
        }
        if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') {
            end = at + 3;
            break;
        }
    }
    // The limit applies to the whole head, its blank line included; without an end in sight, the
    // head is refused only once more than head_bytes are buffered.
    if ((end < 0 && bytes.size() > limits.head_bytes) || end > limits.head_bytes) {
        *refusal = 431;
        return 0;
    }
    return end < 0 ? 0 : end;
}

bool parse_head(const QByteArray &head, const HeadLimits &limits, HttpRequest *request, int *status,
                QString *error)
{
    *status = 400;
    const QList<QByteArray> lines = head_lines(head);
    if (lines.isEmpty()) {
        *error = QStringLiteral("no request line");
        return false;
    }
    const QList<QByteArray> parts = lines.first().split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty()) {
        *error = QStringLiteral("malformed request line");
        return false;
    }
    const QByteArray &version = parts[2];
    // Exactly "HTTP/d.d": "HTTP/1.1" passes, while "HTTP/1.10" and "HTTP/1" are malformed (400);
    // "HTTP/2.0" is well formed but gets 505 below.
    if (!version.startsWith("HTTP/") || version.size() != 8 || version[6] != '.' ||
        !std::isdigit(static_cast<unsigned char>(version[5])) ||
        !std::isdigit(static_cast<unsigned char>(version[7]))) {
        *error = QStringLiteral("malformed HTTP version");
        return false;
    }
    if (version[5] != '1') {
        *status = 505;
        *error = QStringLiteral("only HTTP/1.x is spoken here");
        return false;
    }
    request->minor_version = version[7] - '0';
    request->verb = method_of(parts[0]);
    const QByteArray &target = parts[1];
    // The origin form; the absolute form a proxy may send is taken as well.
    request->target = QUrl::fromEncoded(target, QUrl::StrictMode);
    if (!request->target.isValid() || (!target.startsWith('/') && request->target.isRelative())) {
        *error = QStringLiteral("malformed request target");
        return false;
    }
    if (!request->target.isRelative())
        request->target = QUrl::fromEncoded(
            request->target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));

    // The request line is not counted: with fields = 100, a head of 101 field lines is refused
    // with 431.
    if (lines.size() - 1 > limits.fields) {
        *status = 431;
        *error = QStringLiteral("too many header fields");
        return false;
    }
    bool length_seen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // No folded lines and no blank before the colon: a proxy in front
        // could read such a head otherwise than we do.
        if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t')) {
            *error = QStringLiteral("malformed header field");
            return false;
        }
        // A name with a blank before its colon ("Host :") fails the tchar check, as a leading
        // blank fails the check above.
        const QByteArray name = line.left(colon);
        for (char c : name) {
            if (!is_tchar(c)) {
                *error = QStringLiteral("malformed header field");
                return false;
            }
        }
        const QByteArray value = line.mid(colon + 1).trimmed();
        request->fields.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = !value.isEmpty();
            for (char c : value)
                ok = ok && std::isdigit(static_cast<unsigned char>(c));
            // At most 15 digits, so toLongLong cannot overflow qint64; a 16-digit length is
            // refused as malformed rather than as too large.
            const qint64 n = ok && value.size() <= 15 ? value.toLongLong(&ok) : -1;
            // A repeated Content-Length is taken only when it equals the first; two different
            // lengths would leave the body's end ambiguous.
            if (!ok || n < 0 || (length_seen && n != request->content_length)) {
                *error = QStringLiteral("malformed Content-Length");
                return false;
            }
            length_seen = true;
            request->content_length = n;
        }
    }
    // A body without a length is never read: its end could only be found by
    // reading it whole.
    if (!request->value("transfer-encoding").isEmpty()) {
        *status = 411;
        *error = QStringLiteral("a body must come with Content-Length, not Transfer-Encoding");
        return false;
    }
    return true;
}
