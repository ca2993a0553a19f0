#pragma once

#include "core/mail/mail_outbox.h"
#include "core/settings/station_file.h"
#include "core/station/clock.h"
#include "core/store/record.h"
#include "core/store/sender_lock.h"

#include <QByteArray>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

// Draws a weighing's document as a PDF (the window program's printout; the
// core cannot paint). Called on the mail worker's thread.
using MailRenderer = std::function<bool(const w_record &record, QByteArray *pdf, QString *file_name,
                                        QString *error)>;

struct MailSetup
{
    MailAccount account;
    QString data_dir;
    QString host;
    int decimals = 0;
    QString unit;
    MailRenderer render;
    const Clock *clock = &system_clock();
    int retry_ms = 30000; // after a round the server did not take a mail in
    int poll_ms = 60000;  // lines other programs queued (a resend) are found at least this often
};

// Sends this station's mail outbox. Lives on a thread of its own, so neither
// drawing the PDF nor the server's time-outs ever reach the window. Only
// while it holds the folder's sender lock of this outbox: a second program
// of the same station (a second window, `waga serve`) stands by.
//
// A mail goes once. Before a message is handed to the server its mark ">"
// is on disk. The server taking it marks "+", refusing it "-" (with its
// words); a server that cannot be reached, refuses the login or answers
// "try later" leaves it waiting ("~", with the words) and the round ends,
// tried again after retry_ms: an outage of hours only delays. When the
// whole message went and no answer came, or a ">" is found without its
// outcome (the program died during the exchange), the server may have
// taken it: it is marked "?" and not sent again unasked, since SMTP has no
// way to ask; the report window and `waga mail resend` send it again when a
// person decides to.
class MailWorker : public QObject
{
    Q_OBJECT
public:
    explicit MailWorker(MailSetup setup);
    ~MailWorker() override;

    // On the worker's thread.
    void start();
    void send_waiting();
    void stop();

    // The end of a transfer under way is asked from any thread.
    std::atomic_bool &stopping() { return stopping_; }

signals:
    void sent(const QString &id);
    // A short line for the station's status: waiting, refused, the
    // server's words of the last failure, standing by for another sender.
    void status_changed(const QString &text);

private:
    // False when the round ended short (the server or the folder), to be
    // tried again later.
    bool round();
    void publish(const QString &text);

    MailSetup setup_;
    MailOutbox outbox_;
    SenderLock lock_;
    QTimer *retry_ = nullptr;
    QTimer *poll_ = nullptr;
    std::atomic_bool stopping_{false};
    QString status_;
    qint64 read_to_ = 0;      // the outbox's bytes read so far
    QList<MailItem> pending_; // the mails not settled at the last round
    int settled_refused_ = 0, settled_unknown_ = 0;
};

// The worker and its thread, owned by the window (or a test) on its thread.
class MailLink : public QObject
{
    Q_OBJECT
public:
    MailLink(MailSetup setup, QObject *parent = nullptr);
    ~MailLink() override;

    void start();
    // A weighing with a mail was committed: send it now.
    void wake();
    QString status() const { return status_; }

signals:
    void sent(const QString &id);
    void status_changed(const QString &text);

private:
    QThread thread_;
    MailWorker *worker_ = nullptr;
    QString status_;
};
