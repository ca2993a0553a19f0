#pragma once

#include "core/devices/card_messages.h"
#include "core/scale/port_log.h"
#include "core/store/record.h"
#include "core/store/result.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

struct Station;

// The weighbridge terminal on the card reader port: every chunk goes to the
// card reader log; a card held to the reader is passed on (the vehicles
// window takes it while one of its card toggles is down); the key code "C"
// stores a single weighing of what stands on the scale, with no operator.
class CardTerminal : public QObject
{
    Q_OBJECT
public:
    // The texts of panel 8 of the upper status bar.
    static QString wrong_code_text();
    static QString no_weight_text();
    static QString not_steady_text();

    struct Context
    {
        std::function<QString()> display_text; // the weight display as shown
        std::function<QString()> unit_text;    // the unit label beside it
        std::function<bool()> steady;          // the reading has settled
        // No dialog is open over the main window: the operator is not in
        // the middle of something the weighing would cut into.
        std::function<bool()> window_active;
        // Why the trade rules refuse a single weighing of the shown mass
        // (empty: they allow it), the note that it was stored with the
        // vehicle on the scale, and which rules held, for the journal.
        std::function<QString(double mass)> refusal = {};
        std::function<void(double mass)> vehicle_stored = {};
        std::function<QString()> scale_rules = {};
        // Inside the weighing's operation (StoreHooks::within_store).
        std::function<Result(const w_record &record)> within_store = {};
        // An unattended lane takes the codes first (a PIN of the truck it
        // waits for): the text for panel 8 when it took the code, empty when
        // the code is the terminal's own.
        std::function<QString(const QString &code)> lane_code = {};
    };

    CardTerminal(Station &station, PortLog &log, Context context, QObject *parent = nullptr);

    // A chunk as the port delivered it.
    void receive(const QByteArray &chunk);
    const CardMessageReader &reader() const { return reader_; }

signals:
    void card_read(const QString &number);
    // Panel 3: the time of the last code, "hh:mm:ss".
    void code_time_changed(const QString &time);
    // Panel 8: what the last message came to.
    void event_text_changed(const QString &text);
    void weighing_stored(const w_record &record);

private:
    void process(const QByteArray &chunk);
    void on_code(const QString &code);

    Station &station_;
    PortLog &log_;
    Context context_;
    CardMessageReader reader_;
    bool busy_ = false;
    QByteArray queued_; // chunks that came in while one was being handled
};
