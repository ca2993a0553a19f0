/*
 * Sends one mail through libcurl's SMTP support, loaded at run time, and sorts the result into the
 * outcome the worker acts on. mime_message builds the whole multipart message in memory: a UTF-8
 * text part and a PDF attachment, both base64. send_mail feeds that message to curl through
 * read_body. Meanwhile trace records the server's replies and the commands sent, and progress lets
 * another thread end the transfer. From what trace saw, send_mail tells a mail that was taken from
 * one that was refused, one that met an outage, and one whose fate is unknown.
 */
#include "core/mail/smtp_client.h"

#include "core/store/lazy_library.h"

// The calls go through a table of pointers: the macros that check the
// option's type would otherwise take the table's member for the function.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <QDebug>
#include <QLocale>
#include <QTimeZone>

#include <cstring>

namespace {

// clang-format off
#define CURL_FUNCTIONS(X) \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_perform) \
    X(curl_easy_getinfo) X(curl_easy_cleanup) X(curl_easy_strerror) X(curl_slist_append) \
    X(curl_slist_free_all)
// clang-format on

struct CurlApi
{
    // The single X-macro list yields both the table's pointer members and their resolution in
    // curl_api, so a function added to the list is declared and looked up together.
    CURL_FUNCTIONS(WAGA_API_MEMBER)
};

const LoadedApi<CurlApi> &curl_api()
{
    // As a function-local static, this loads the library and runs curl_global_init once, on the
    // first call from any thread. Every later call gets the same result, a failure included.
    static const LoadedApi<CurlApi> loaded = [] {
        LoadedApi<CurlApi> api =
            load_api<CurlApi>(WAGA_SONAME_CURL, [](LazyLibrary &library, CurlApi &api) {
                return true CURL_FUNCTIONS(WAGA_API_RESOLVE);
            });
        // Once, before any thread makes a handle.
        if (api.api() && api.table.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            api.whole = false;
            api.why = QStringLiteral("libcurl: nie można uruchomić biblioteki");
        }
        return api;
    }();
    return loaded;
}

// Encodes a header value as UTF-8 base64 encoded words, folded with CRLF and a space. Each word
// holds at most 45 bytes of whole characters, which base64 makes 60 characters, or 72 with its
// delimiters. No character is split across words, so each word decodes on its own.
QByteArray encoded_word(const QString &text)
{
    // Short words of whole characters, so no line of the header runs long.
    QByteArray out;
    QByteArray chunk;
    for (const QChar c : text) {
        const QByteArray bytes = QString(c).toUtf8();
        if (chunk.size() + bytes.size() > 45) {
            out +=
                (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
    }
    // An empty text still yields one empty encoded word, so the Subject header is never bare.
    if (!chunk.isEmpty() || out.isEmpty())
        out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
    return out;
}

QByteArray base64_lines(const QByteArray &bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    // Each 76-character line gains a two-byte CRLF, which is one extra byte per 38. For example,
    // 152 base64 characters become two lines of 156 bytes.
    out.reserve(b64.size() + b64.size() / 38 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

// Keeps printable ASCII other than space, quote and backslash, and puts '_' for each other
// character so the name fits in the quoted header parameters. "ważenie 1.pdf" becomes
// "wa_enie_1.pdf".
QByteArray ascii_name(const QString &name)
{
    QByteArray out;
    for (const QChar c : name)
        out += (c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') &&
                c != QLatin1Char('\\'))
                   ? char(c.unicode())
                   : '_';
    return out;
}

// State the three curl callbacks share during one send_mail: the message and how far it has been
// read, plus what trace saw of the dialogue.
struct Transfer
{
    QByteArray data;
    qsizetype offset = 0;
    bool body_done = false;
    bool reply_after_body = false;
    QByteArray last_command;
    QByteArray last_reply;
    QByteArray answer_to_body;
    // The first answer that refused something, and the command it answered
    // (the session ends with QUIT and its "221" after it).
    QByteArray refusal;
    QByteArray refused_command;
    bool refused_after_body = false;
    const std::atomic_bool *stop = nullptr;
};

// curl's read callback copies as much of the rest of the message as fits in the buffer. Its first
// return of 0 ends the upload, and that moment is recorded as body_done.
size_t read_body(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t room = size * count;
    const size_t left = size_t(t->data.size() - t->offset);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, t->data.constData() + t->offset, n);
    t->offset += qsizetype(n);
    if (n == 0)
        t->body_done = true;
    return n;
}

int trace(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    if (type == CURLINFO_HEADER_IN) {
        t->last_reply = QByteArray(data, qsizetype(size)).trimmed();
        // The first server line after the body ran out is the answer to the message itself.
        if (t->body_done && !t->reply_after_body) {
            t->reply_after_body = true;
            t->answer_to_body = t->last_reply;
        }
        // Only the first 4xx or 5xx reply is kept, with the command it answered, so the QUIT that
        // follows a refusal does not overwrite it. For example, a 550 after "RCPT TO:<...>" keeps
        // refused_command "RCPT".
        if (t->refusal.isEmpty() && t->last_reply.size() >= 3 && t->last_reply[0] >= '4' &&
            t->last_reply[0] <= '5') {
            t->refusal = t->last_reply;
            t->refused_command = t->last_command;
            t->refused_after_body = t->body_done;
        }
    } else if (type == CURLINFO_HEADER_OUT) {
        // Commands are kept as their first four letters in upper case, which is the form send_mail
        // compares against.
        t->last_command = QByteArray(data, qsizetype(size)).trimmed().left(4).toUpper();
    }
    return 0;
}

int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    // A nonzero return makes curl abort the transfer, so setting the stop flag ends a send that is
    // under way.
    return t->stop && t->stop->load() ? 1 : 0;
}

} // namespace

QByteArray mime_message(const MailMessage &m, const QDateTime &date)
{
    // The boundary carries the first 12 bytes of the message id as 24 hex digits. It contains
    // "=_", which base64 output never does, so no encoded part can contain it.
    const QByteArray boundary = "=_waga_" + m.message_id.toLatin1().toHex().left(24) + "_=";
    QByteArray out;
    out += "From: <" + m.from.toUtf8() + ">\r\n";
    QByteArray to;
    for (const QString &address : m.to)
        to += (to.isEmpty() ? "" : ",\r\n ") + QByteArray("<") + address.toUtf8() + ">";
    out += "To: " + to + "\r\n";
    out += "Subject: " + encoded_word(m.subject) + "\r\n";
    // The C locale keeps day and month names in English. The offset then follows as ±hhmm: 7200 s
    // is 120 minutes, giving "+0200", and -19800 s is -330 minutes, giving "-0530".
    out += "Date: " + QLocale::c()
                          .toString(date.toOffsetFromUtc(date.offsetFromUtc()),
                                    QStringLiteral("ddd, dd MMM yyyy hh:mm:ss "))
                          .toLatin1();
    const int offset = date.offsetFromUtc() / 60;
    out += QStringLiteral("%1%2%3\r\n")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
               .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'))
               .toLatin1();
    out += "Message-ID: <" + m.message_id.toLatin1() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    QString body = m.body;
    // Line ends are first reduced to LF and then all made CRLF, so mixed input never turns into CR
    // CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    out += base64_lines(body.toUtf8());
    out += "--" + boundary + "\r\n";
    const QByteArray name = ascii_name(m.attachment_name);
    out += "Content-Type: application/pdf; name=\"" + name + "\"\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += base64_lines(m.attachment);
    out += "--" + boundary + "--\r\n";
    return out;
}

SmtpOutcome send_mail(const MailAccount &account, const MailMessage &message,
                      const std::atomic_bool *stop)
{
    const LoadedApi<CurlApi> &loaded = curl_api();
    const CurlApi *api = loaded.api();
    if (!api)
        return {SmtpOutcome::Failed, loaded.why};
    CURL *curl = api->curl_easy_init();
    if (!curl)
        return {SmtpOutcome::Failed, QStringLiteral("libcurl: brak uchwytu")};

    Transfer t;
    t.data = mime_message(message, QDateTime::currentDateTime());
    t.stop = stop;
    const QByteArray url =
        QStringLiteral("%1://%2:%3")
            .arg(account.implicit_tls ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                 account.server)
            .arg(account.port_or_default())
            .toUtf8();
    const QByteArray from = "<" + account.sender.toUtf8() + ">";
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray ca = account.ca_file.toLocal8Bit();
    curl_slist *recipients = nullptr;
    for (const QString &to : message.to)
        recipients = api->curl_slist_append(recipients, ("<" + to.toUtf8() + ">").constData());
    char error[CURL_ERROR_SIZE] = {};
    const long timeout = account.timeout_s;

    api->curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Never in clear: STARTTLS is required, not tried.
    api->curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    if (!ca.isEmpty())
        api->curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    if (!user.isEmpty()) {
        api->curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        api->curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    api->curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    api->curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    api->curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    api->curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_body);
    api->curl_easy_setopt(curl, CURLOPT_READDATA, &t);
    api->curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    api->curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    api->curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A limit of one byte per second over timeout seconds drops a connection that stalls that
    // long, even in the middle of the body.
    api->curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    // The server's answers, to tell a refusal from a lost connection and to
    // keep its words.
    api->curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    api->curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, trace);
    api->curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &t);
    // Turning NOPROGRESS off enables the progress callback, which is how the stop flag reaches a
    // running transfer.
    api->curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    api->curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    const CURLcode code = api->curl_easy_perform(curl);
    api->curl_slist_free_all(recipients);
    api->curl_easy_cleanup(curl);

    if (code == CURLE_OK)
        return {SmtpOutcome::Sent, QString::fromUtf8(t.answer_to_body)};
    const QString why = QString::fromUtf8(error[0] ? error : api->curl_easy_strerror(code));
    // The whole body went out and no answer came, so the server may have taken the mail: Unknown,
    // not Failed.
    if (t.body_done && !t.reply_after_body)
        return {SmtpOutcome::Unknown, why};
    const QString refusal = QString::fromUtf8(t.refusal);
    const bool permanent = t.refusal.startsWith('5');
    // A refusal of the message: of a recipient, of the sender's address, or
    // of the content after the whole of it went. A refused login or a server
    // that will not talk to us is the station's matter, not the mail's: it
    // waits until that is mended.
    const bool of_message =
        t.refused_command == "RCPT" || t.refused_command == "MAIL" || t.refused_after_body;
    // Only a 5xx refusal of the message itself counts as Refused. A 550 to RCPT is Refused, while
    // a 451 to RCPT or a 535 to AUTH is Failed, and that mail waits.
    if (permanent && of_message)
        return {SmtpOutcome::Refused, refusal};
    // Failed carries the server's refusal words when there were any, and curl's error text
    // otherwise.
    return {SmtpOutcome::Failed, refusal.isEmpty() ? why : refusal};
}
