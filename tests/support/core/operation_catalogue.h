#pragma once

// Every change of the data folder, each run once on a small folder that
// holds something of every file. The crash test runs them in a child
// process killed at a chosen file call; the fault test runs them here with
// a failing call. Core only: the child links waga_core.

#include "core/bdo/bdo_link.h"
#include "core/mail/mail_queue.h"
#include "core/operations/card_weighing.h"
#include "core/operations/lane_weighing.h"
#include "core/operations/operations.h"
#include "core/operations/store_weighing.h"
#include "core/outlets/weighing_outlets.h"
#include "core/remotelog/remote_log.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"
#include "core/store/visit_file.h"
#include "core/webhooks/webhook_outbox.h"
#include "core/webhooks/webhook_queue.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <functional>
#include <memory>

namespace catalogue {

inline QByteArray crlf(std::initializer_list<const char *> lines)
{
    QByteArray out;
    for (const char *l : lines)
        out += cp1250_encode(QString::fromUtf8(l)) + "\r\n";
    return out;
}

// The data folder every operation starts from.
inline void write_fixture(const QString &data_dir)
{
    QDir().mkpath(data_dir);
    const QMap<QString, QByteArray> files = {
        {"plac.txt",
         crlf({"PKA 100\tdw-1/2026\tJan\t\t\t\t\t2026-12-12, 08:00:00\t\t25000\t0\t25000\t\t\tOla",
               "PKB 200\tdw-2/2026\t\t\t\t\t\t2026-12-12, 08:20:00\t\t22000\t0\t22000\t\t\tOla"})},
        {"plac_p.txt",
         crlf({"PKB 200\tdw-2/2026\t\t\tPiasek\t\t\t2026-12-12, 08:00:00\t2026-12-12, "
               "08:20:00\t30000\t22000\t8000\t\t\tOla\t10.00\t23\t12.30\t80000.00\t18400.00\t"
               "98400.00"})},
        {"202612.txt",
         crlf({"PKC 300\tdw-3/2026\t\tInfo\tPiasek\tKlient\t\t2026-12-12, 06:00:00\t2026-12-12, "
               "06:30:00\t14200\t40200\t26000\t\t\tOla\t\t23\t\t0.00\t0.00\t0.00\t1",
               "PKD 400\tdw-4/2026\t\t\tŻwir\t\t\t2026-12-12, 07:00:00\t2026-12-12, "
               "07:10:00\t9000\t3000\t6000\t\t\tOla\t\t23\t\t0.00\t0.00\t0.00\t2"})},
        {"material.txt", crlf({"Piasek\t0\t100000\tT\t10.00\t23\t12.30\t1\t1",
                               "Żwir\t0\t5000\tN\t8.00\t23\t9.84\t2\t2"})},
        {"klient.txt",
         crlf({"Klient\tul. Polna 1\tKL\t123\t1\t456\t789", "Drugi\tul. Leśna 2\tDR\t\t2\t\t"})},
        {"pojazdy.txt", crlf({"PKA 100\tJan\tKlient\tul. Polna 1\t1\t123\tKL\t456\t"})},
        {"pojazdy_tara.txt", crlf({"PKA 100\t\t14000\t2026-12-01, 07:00:00"})},
        {"nast_dok.txt", crlf({"5", "2026-12-12"})},
        // PKA 100 came in over the axle scale; the final weighing and the
        // removal take its axles away with the open record.
        {"plac_osie.txt",
         crlf({"dw-1/2026\tPKA 100\t5000\t9000\t16000", "dw-2/2026\tPKB 200\t5000\t7000\t15000"})},
        {"opakowanie.txt", crlf({"paleta"})},
        {"auto_waga.txt", crlf({"2026-12-12, 09:30:00\t31000"})},
        // The intermediate weighing takes the open record's VAT from here.
        {"vat.txt", crlf({"23", "8", "zw."})},
        // A site that sends its weighings on: a remote log no one answers
        // (its rows wait in the outbox) and a webhook receiver.
        {"zdalny_log.ini",
         crlf({"Server=127.0.0.1", "Database=waga_log", "Uid=waga", "Pwd=x", "Port=1"})},
        {"webhooki.ini", crlf({"[webhooki]", "url=http://127.0.0.1:1/wazenia"})},
        // Clients 1 ("Klient") and 2 ("Drugi") get their documents by mail.
        {"klient_email.txt",
         crlf({"1\tbiuro@klient.example\t1", "2\tdrugi@example.pl;ksiegowosc@example.pl\t1"})},
    };
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile f(QDir(data_dir).filePath(it.key()));
        if (f.open(QIODevice::WriteOnly))
            f.write(it.value());
    }
}

// The station's host in the names of the outboxes these write.
inline QString sent_on_host()
{
    return QStringLiteral("probe");
}

// What a stored weighing is sent on through, wired as the main window wires
// it: the remote log's row, the webhook body, the waste card's confirmation
// (when one was chosen), the client's mailed document and, for a window's
// weighing, the picked capture.
struct SentOn
{
    Station &station;
    RemoteLog log;
    WebhookQueue webhooks;
    BdoLink bdo;
    MailQueue mail;
    WeighingOutlets outlets;

    explicit SentOn(Station &s)
        : station(s), log(s, sent_on_host(), 1), webhooks(s, sent_on_host()),
          bdo(BdoSite{}, s.data.dir, sent_on_host()), mail(s, sent_on_host())
    {
        log.remote_config_load();
        outlets.add(remote_log_outlet(log));
        outlets.add(webhook_outlet(webhooks));
        outlets.add(bdo_outlet(bdo, s, {}));
        outlets.add(mail_outlet(mail));
    }
};

// The probe's outlets, made when the station starts (as the main window's
// are), so a fault planned for the weighing meets the weighing only.
inline SentOn *&started_outlets()
{
    static SentOn *outlets = nullptr;
    return outlets;
}

// A station on the folder `<working>/dane/` with a fixed clock.
struct Probe
{
    FixedClock clock{make_datetime(2026, 12, 12, 10, 0, 0)};
    Station station;

    explicit Probe(const QString &working_directory)
    {
        station.working_directory = working_directory;
        station.data = DataFolder::in_working_directory(working_directory);
        station.clock = &clock;
        station.monotonic = &clock;
        station.settings.Masa_w_Mg = false;
        station.settings.Drukowanie_dok_wazenia = 0;
        station.document_counter.next = 5;
        outlets = std::make_unique<SentOn>(station);
        started_outlets() = outlets.get();
    }
    ~Probe()
    {
        if (started_outlets() == outlets.get())
            started_outlets() = nullptr;
    }
    std::unique_ptr<SentOn> outlets;
};

// The outlets of the station `s`: the probe's, else made now.
inline std::unique_ptr<SentOn> outlets_of(Station &s, SentOn **use)
{
    if (started_outlets() && &started_outlets()->station == &s) {
        *use = started_outlets();
        return {};
    }
    auto made = std::make_unique<SentOn>(s);
    *use = made.get();
    return made;
}

inline WeighingForm final_form(const QString &registry, const QString &doc, const QString &time_in,
                               double first, double second)
{
    WeighingForm f;
    f.request.mode = WeighingMode::Final;
    f.request.weighing_time = "2026-12-12, 10:00:00";
    f.request.open.weight_doc = doc;
    f.request.open.registry = registry;
    f.request.open.time_in = time_in;
    f.registry = registry;
    f.weight_doc = doc;
    f.driver = "Piotr";
    f.material_name = "Piasek";
    f.client_name = "Klient";
    f.time_in = time_in;
    f.time_out = f.request.weighing_time;
    f.weight_in = mass_text(first, 0);
    f.weight_out = mass_text(second, 0);
    f.weight_net = mass_text(std::abs(first - second), 0);
    f.weight_dirty = "0";
    f.type_shown = second > first ? 1 : 2;
    f.current_weight = second;
    f.operator_name = "Ola";
    return f;
}

inline WeighingForm new_form(WeighingMode mode)
{
    WeighingForm f;
    f.request.mode = mode;
    f.request.weighing_time = "2026-12-12, 10:00:00";
    f.registry = "PKE 500";
    f.registry2 = "PKE 500P";
    f.driver = "Adam";
    f.weight_doc = f.proposed_doc = "dw-5/2026";
    f.material_name = "Żwir";
    f.time_in = f.request.weighing_time;
    f.weight_in = "31000";
    f.weight_out = mode == WeighingMode::Single ? "14000" : "-";
    f.weight_net = mode == WeighingMode::Single ? "17000" : "-";
    return f;
}

using Operation = std::function<bool(Station &)>;

inline BdoCard chosen_card()
{
    BdoCard card;
    card.id = QStringLiteral("karta-1");
    card.number = QStringLiteral("KPOK/1/2026");
    card.waste_code = QStringLiteral("170101");
    return card;
}

// dw-1/2026 finished with a table of two materials.
inline WeighingForm table_final_form()
{
    WeighingForm f = final_form("PKA 100", "dw-1/2026", "2026-12-12, 08:00:00", 25000, 10000);
    MaterialTableRow sand{"1", "Piasek", 9000, 10, "23", 12.3, 90000, 20700, 110700};
    MaterialTableRow gravel{"2", "Żwir", 6000, 8, "23", 9.84, 48000, 11040, 59040};
    f.material_table = {sand, gravel};
    return f;
}

// A window's weighing with everything sent on; `capture`: the captured
// weighing it takes, if any.
inline std::function<bool()> &next_ok();

inline bool sent_on(Station &s, const WeighingForm &f, bool card, const QString &capture = {})
{
    SentOn *out = nullptr;
    const std::shared_ptr<SentOn> made(outlets_of(s, &out).release());
    StoreHooks hooks;
    hooks.within_store = [out, made, card](const w_record &r) {
        return out->outlets.stage(r, card ? std::optional(chosen_card()) : std::nullopt);
    };
    hooks.within_every_store = [&s, capture](const w_record &) {
        return capture.isEmpty() ? Result::done() : consume_captured_weighing(s, capture);
    };
    hooks.within_change = [out, made](const w_record &r, WeighingChange change) {
        return out->outlets.stage_change(r, change);
    };
    hooks.after_store.push_back(
        [out, made](const WeighingForm &, const StoreResult &) { out->outlets.committed(); });
    hooks.print_document = [](const w_record &, const QList<w_record> &, const AxleData &) {
        return true;
    };
    hooks.print_ticket = [](const w_record &) { return true; };
    // As stored(): a weighing stored partly is finished by the next OK.
    auto progress = std::make_shared<StoreProgress>();
    next_ok() = nullptr;
    const StoreResult r = store_weighing(s, f, hooks, *progress);
    if (r.status == StoreResult::StoredPartly) {
        next_ok() = [&s, f, hooks, progress] {
            return store_weighing(s, f, hooks, *progress).status == StoreResult::Stored;
        };
    }
    return r.status == StoreResult::Stored;
}

// dw-3/2026 of the fixture edited: its first mass `first` (14200 as stored:
// only its texts change).
inline WeighingForm edit_finished_form(double first, const QString &update_info = {})
{
    WeighingForm f = final_form("PKC 300", "dw-3/2026", "2026-12-12, 06:00:00", first, 40200);
    f.request.mode = WeighingMode::EditFinished;
    f.request.finished.weight_doc = "dw-3/2026";
    f.request.finished.registry = "PKC 300";
    f.request.finished.time_in = "2026-12-12, 06:00:00";
    f.request.finished.time_out = "2026-12-12, 06:30:00";
    f.time_out = "2026-12-12, 06:30:00";
    f.update_info = update_info;
    return f;
}

// A change of a finished weighing, wired as the main window wires it: the
// outlets hear of it inside its operation.
inline bool changed_sent_on(Station &s, const WeighingForm &f)
{
    SentOn *out = nullptr;
    const std::shared_ptr<SentOn> made(outlets_of(s, &out).release());
    StoreHooks hooks;
    hooks.within_change = out->outlets.within_change();
    hooks.print_document = [](const w_record &, const QList<w_record> &, const AxleData &) {
        return true;
    };
    hooks.print_ticket = [](const w_record &) { return true; };
    StoreProgress progress;
    return store_weighing(s, f, hooks, progress).status == StoreResult::Stored;
}

inline WeighingForm waste_final_form()
{
    WeighingForm f = final_form("PKA 100", "dw-1/2026", "2026-12-12, 08:00:00", 25000, 10000);
    f.material_code = QStringLiteral("170101");
    return f;
}

// A weighing stored without its stock or its vehicle (each reported) waits
// for the operator's next OK, which finishes only that: the tests press it.
inline std::function<bool()> &next_ok()
{
    static std::function<bool()> press;
    return press;
}

// True when the last weighing was stored partly, and the next OK, pressed
// now, finished it.
inline bool finished_by_next_ok()
{
    std::function<bool()> press;
    std::swap(press, next_ok());
    return press && press();
}

// dw-3/2026 of the fixture, its first mass corrected.
inline WeighingForm finished_mass_edit()
{
    return edit_finished_form(14500, "2026-12-12, 10:00, Ola");
}

inline bool stored(Station &s, const WeighingForm &f,
                   std::function<Result(const w_record &)> within_store = {})
{
    StoreHooks hooks;
    hooks.within_store = std::move(within_store);
    hooks.print_document = [](const w_record &, const QList<w_record> &, const AxleData &) {
        return true;
    };
    hooks.print_ticket = [](const w_record &) { return true; };
    auto progress = std::make_shared<StoreProgress>();
    next_ok() = nullptr;
    const StoreResult r = store_weighing(s, f, hooks, *progress);
    if (r.status == StoreResult::StoredPartly) {
        next_ok() = [&s, f, hooks, progress] {
            return store_weighing(s, f, hooks, *progress).status == StoreResult::Stored;
        };
    }
    return r.status == StoreResult::Stored;
}

inline const QMap<QString, Operation> &operations()
{
    static const QMap<QString, Operation> all = {
        {"initial", [](Station &s) { return stored(s, new_form(WeighingMode::Initial)); }},
        {"single", [](Station &s) { return stored(s, new_form(WeighingMode::Single)); }},
        {"initial_on_axles",
         [](Station &s) {
             WeighingForm f = new_form(WeighingMode::Initial);
             f.request.axles = {5000, {6000, 12000, 13000}};
             return stored(s, f);
         }},
        {"final",
         [](Station &s) {
             return stored(
                 s, final_form("PKA 100", "dw-1/2026", "2026-12-12, 08:00:00", 25000, 10000));
         }},
        // A site with webhooks: the body goes with the weighing, or neither.
        {"final_kept_for_webhooks",
         [](Station &s) {
             return stored(s,
                           final_form("PKA 100", "dw-1/2026", "2026-12-12, 08:00:00", 25000, 10000),
                           [&s](const w_record &r) {
                               return WebhookOutbox(s.data.dir, QStringLiteral("probe"))
                                   .stage({webhook_id(QStringLiteral("probe"), r),
                                           webhook_body(r, 0, QStringLiteral("probe"))});
                           });
         }},
        // The same, wired as the program sends every weighing on.
        {"final_sent_on", [](Station &s) { return sent_on(s, waste_final_form(), true); }},
        {"single_sent_on",
         [](Station &s) {
             WeighingForm f = new_form(WeighingMode::Single);
             f.client_name = "Drugi";
             return sent_on(s, f, false);
         }},
        // An edit of a finished weighing of a mailed client: its corrected
        // document goes with the edit, or neither.
        {"edit_sent_on", [](Station &s) { return sent_on(s, finished_mass_edit(), false); }},
        {"terminal_sent_on",
         [](Station &s) {
             SentOn *out = nullptr;
             const auto made = outlets_of(s, &out);
             const CardWeighing w = store_card_weighing(s, 12000, {}, QStringLiteral("PKT 700"),
                                                        out->outlets.within_store());
             if (w.result.ok())
                 out->outlets.committed();
             return w.result.ok();
         }},
        // The unattended lane's weighing against PKA 100's stored tare, its
        // visit line going with it.
        {"lane_sent_on",
         [](Station &s) {
             SentOn *out = nullptr;
             const auto made = outlets_of(s, &out);
             const QDateTime start = s.clock->now();
             const LaneWeighing w = store_lane_weighing(
                 s, LaneWeighingKind::Tare, QStringLiteral("PKA 100"), 25000, {},
                 out->outlets.within_store(), [&s, start](const w_record &r) {
                     Visit visit;
                     visit.start = start;
                     visit.end = s.clock->now();
                     visit.station = sent_on_host();
                     visit.seen = QStringList{QStringLiteral("waga")};
                     visit.max_kg = 25000;
                     visit.document = r.weight_doc;
                     return append_visit(s, visit);
                 });
             if (w.refused.isEmpty())
                 out->outlets.committed();
             return w.refused.isEmpty();
         }},
        {"initial_of_capture",
         [](Station &s) {
             WeighingForm f = new_form(WeighingMode::Initial);
             f.request.weighing_time = f.time_in = "2026-12-12, 09:30:00";
             return sent_on(s, f, false, QStringLiteral("2026-12-12, 09:30:00"));
         }},
        {"final_of_portions",
         [](Station &s) {
             return stored(
                 s, final_form("PKB 200", "dw-2/2026", "2026-12-12, 08:20:00", 22000, 15000));
         }},
        {"intermediate",
         [](Station &s) {
             WeighingForm f =
                 final_form("PKB 200", "dw-2/2026", "2026-12-12, 08:20:00", 22000, 15000);
             f.request.mode = WeighingMode::Intermediate;
             return stored(s, f);
         }},
        {"final_of_table", [](Station &s) { return stored(s, table_final_form()); }},
        {"edit_finished_mass", [](Station &s) { return stored(s, finished_mass_edit()); }},
        {"edit_open",
         [](Station &s) {
             WeighingForm f = final_form("PKA 100", "dw-1/2026", "2026-12-12, 08:00:00", 25000, 0);
             f.request.mode = WeighingMode::EditOpen;
             f.weight_out = f.weight_net = "-";
             return stored(s, f);
         }},
        {"edit_finished", [](Station &s) { return stored(s, edit_finished_form(14200)); }},
        {"remove_open",
         [](Station &s) {
             return remove_open_weighing(s, {"dw-2/2026", "PKB 200", "2026-12-12, 08:20:00"}).ok();
         }},
        {"delete_finished",
         [](Station &s) {
             return delete_finished_weighing(
                        s, {"dw-3/2026", "PKC 300", "2026-12-12, 06:00:00", "2026-12-12, 06:30:00"})
                 .ok();
         }},
        // The same changes, sent on as the program sends them.
        {"edit_finished_sent_on",
         [](Station &s) { return changed_sent_on(s, edit_finished_form(14200)); }},
        {"edit_finished_mass_sent_on",
         [](Station &s) {
             return changed_sent_on(s, edit_finished_form(14500, "2026-12-12, 10:00, Ola"));
         }},
        {"delete_finished_sent_on",
         [](Station &s) {
             SentOn *out = nullptr;
             const auto made = outlets_of(s, &out);
             return delete_finished_weighing(
                        s, {"dw-3/2026", "PKC 300", "2026-12-12, 06:00:00", "2026-12-12, 06:30:00"},
                        out->outlets.within_change())
                 .ok();
         }},
        {"vehicle_tare",
         [](Station &s) { return store_vehicle_tare(s, "PKA 100", "", 14500).ok(); }},
        {"stock", [](Station &s) { return add_material_stock(s, "Piasek", -300).ok(); }},
        {"document_number",
         [](Station &s) {
             int number = 0;
             return reserve_document_number(s, &number).ok();
         }},
        {"client_add",
         [](Station &s) {
             client_record c;
             c.code = "3";
             c.name = "Nowy";
             return client_add(s, &c, "3").ok();
         }},
        {"client_change",
         [](Station &s) {
             client_record old;
             if (!client_find(s, "2", "Drugi", &old).ok())
                 return false;
             client_record changed = old;
             changed.address = "ul. Nowa 3";
             return client_change(s, old, changed).ok();
         }},
        {"client_remove",
         [](Station &s) {
             client_record old;
             return client_find(s, "2", "Drugi", &old).ok() && client_remove(s, old).ok();
         }},
        {"material_change",
         [](Station &s) {
             m_record old;
             if (!material_find(s, "2", QString::fromUtf8("Żwir"), &old).ok())
                 return false;
             m_record changed = old;
             changed.price_net = 9;
             return material_change(s, old, changed).ok();
         }},
        {"material_add",
         [](Station &s) {
             m_record m;
             m.name = "Glina";
             m.code = "3";
             m.vat = "23";
             return material_add(s, &m, "3").ok();
         }},
        {"material_remove",
         [](Station &s) {
             m_record old;
             return material_find(s, "1", "Piasek", &old).ok() && material_remove(s, old).ok();
         }},
        {"vehicle_add",
         [](Station &s) { return vehicle_add(s, "PKF 600\tEwa\tDrugi\t\t2\t\tDR\t\t").ok(); }},
        {"vehicle_change",
         [](Station &s) {
             return vehicle_change(s, "PKA 100\tJan\tKlient\tul. Polna 1\t1\t123\tKL\t456\t",
                                   "PKA 100\tJanusz\tKlient\tul. Polna 1\t1\t123\tKL\t456\t")
                 .ok();
         }},
        {"word_remove",
         [](Station &s) { return word_remove(s, WordList::Packaging, "paleta").ok(); }},
        {"vehicle_remove",
         [](Station &s) {
             return vehicle_remove(s, "PKA 100\tJan\tKlient\tul. Polna 1\t1\t123\tKL\t456\t").ok();
         }},
        {"word_add", [](Station &s) { return word_add(s, WordList::Packaging, "skrzynia").ok(); }},
    };
    return all;
}

} // namespace catalogue
