// Stations sharing one data folder, hammering it through the same core
// operations the windows call, and the check of what the folder holds
// afterwards.
//
//   waga_stress prepare <workdir>
//   waga_stress run <workdir> <station> <seconds> [--pace-ms N] [--no-lock] [--seed N]
//   waga_stress check <workdir> <stations>
//
// Each station appends what it did, after the core reported success, to its
// own intent log <workdir>/intent-<station>.txt. The check merges the logs
// and compares them with the folder: every weighing where it belongs,
// exactly once; every line readable; no document number twice; the counter
// just past the highest number taken; every stock the sum of its changes.
// The check exits 1 when any of its figures is not zero.
//
// A weighing is known by its registration, which no other weighing of any
// station ever carries ("S3-000123"), so the logs of different stations can
// be merged without a common clock.
#include "core/masterdata/material_record.h"
#include "core/operations/operations.h"
#include "core/operations/store_weighing.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/data_lock.h"
#include "core/store/data_operation.h"
#include "core/store/record.h"
#include "core/store/record_file.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"
#include "core/weighing/doc_counter.h"
#include "core/weighing/doc_number.h"
#include "core/weighing/weighing_form.h"
#include "core/weighing/weighing_values.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <cmath>
#include <cstdio>

namespace {

// The five materials M1..M5: prepare writes them, a final picks one with 1 + bounded(5), that is 1
// to 5, and check_stock reports any of them missing from material.txt.
constexpr int kMaterials = 5; // M1..M5
// Every station composes its document numbers with this pattern, and doc_serial reads a number
// back only after a "dw-" prefix, so the two have to agree for the check to see any number.
const QString kDocPattern = QStringLiteral("dw-%n%");
// How DataLock says that it waited in vain. A station that keeps missing the
// lock under this load is slow, not wrong; every other failure is a fault.
const QString kBusy = QString::fromUtf8("Folder danych jest zajęty");

// Flushed after each line, so the reports of several station processes reach a pipe or terminal as
// they are said, not when a buffer fills.
void say(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// M1 for 1, M5 for 5: the same names the check expects in material.txt.
QString material_name(int i)
{
    return QStringLiteral("M%1").arg(i);
}

// "dw-123" gives 123; anything else 0.
int doc_serial(const QString &doc)
{
    // Anything not starting with "dw-" is no document number here; 0 means "none", and note_number
    // skips it.
    if (!doc.startsWith(QLatin1String("dw-")))
        return 0;
    bool ok = false;
    // The rest must be a whole number: "dw-" alone or "dw-12a" fails toInt and also gives 0.
    const int n = doc.mid(3).toInt(&ok);
    return ok ? n : 0;
}

// Log fields are separated by tabs and each entry is one line, so a tab becomes a space and each
// CR or LF becomes " | "; "a\r\nb" turns into "a |  | b".
QString one_line(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QStringLiteral(" | "))
        .replace(QLatin1Char('\n'), QStringLiteral(" | "));
}

// Station 3 writes workdir/intent-3.txt; the check reads the files of stations 1 up to the count
// it is given.
QString intent_path(const QString &workdir, int station)
{
    return QDir(workdir).filePath(QStringLiteral("intent-%1.txt").arg(station));
}

// The monthly files and their entry files: "202612.txt", "202612_p.txt".
const QRegularExpression &month_file_name_pattern()
{
    // Six digits, an optional "_p", then ".txt": "202612.txt" and "202612_p.txt" match, "plac.txt"
    // and "material.txt" do not. Built once and shared by read_folder and check_stock.
    static const QRegularExpression name(QStringLiteral("^\\d{6}(_p)?\\.txt$"));
    return name;
}

// --- prepare -------------------------------------------------------------------

int prepare(const QString &workdir)
{
    // Readies the folder for a run: the data directory, the five materials and a fresh document
    // counter; the first failure prints its text and exits 2.
    const DataFolder data = DataFolder::in_working_directory(workdir);
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(data.dir)) {
        say(QStringLiteral("cannot make %1").arg(data.dir));
        return 2;
    }
    QStringList materials;
    for (int i = 1; i <= kMaterials; ++i) {
        m_record m;
        m.name = material_name(i);
        m.observed = true;
        m.price_net = 10;
        m.vat = QStringLiteral("23");
        m.price_gross = 12.3;
        m.code = QString::number(i);
        // Each material becomes one text line; all lines are written together to the folder's
        // material file.
        materials << material_line_format(m, 0);
    }
    // A default DocCounter; the check later demands that nast_dok hold one more than the highest
    // number any station took, which is 1 when none was taken.
    DocCounter first;
    Result written = write_lines(data.material(), materials);
    // The counter is saved only when the materials were written.
    if (written.ok())
        written = doc_counter_save(first, data.nast_dok(), SystemClock().now());
    if (!written.ok()) {
        say(written.error.text());
        return 2;
    }
    return 0;
}

// --- one station -------------------------------------------------------------

struct Tally
{
    // Succeeded; note counts these and logs nothing, since the callers write their own intent
    // lines.
    int done = 0;
    // The core answered Gone; logged as "gone", which the check lists but does not count as a
    // fault.
    int gone = 0;
    int busy = 0; // the lock not had in time
    // Any other failure; the check counts each of these as a fault.
    int failed = 0;
    // Counted besides done, busy or failed for the same operation, so run leaves it out of the
    // total.
    int partly = 0; // stored, but the stock or the vehicle needed another OK
};

// One station: for the given seconds it picks random operations on the shared folder, calls the
// same core functions the windows do, writes an intent line after each success and tallies every
// outcome by operation name.
class StationRun
{
public:
    // The prefix, "S3-" for station 3, marks this station's registrations; the seed drives every
    // random choice.
    StationRun(const QString &workdir, int number, quint32 seed)
        : number_(number), rng_(seed), prefix_(QStringLiteral("S%1-").arg(number))
    {
        st_.working_directory = workdir;
        st_.data = DataFolder::in_working_directory(workdir);
        st_.clock = &clock_;
        st_.settings.Masa_w_Mg = false;
        st_.settings.Format_dokumentu_wagowego = kDocPattern;
        // Numbering never restarts, so the check can take any number seen under two registrations
        // as a fault.
        st_.settings.Nowa_numeracja_dokumentu_wagowego = ResetNever;
        st_.operator_name = QStringLiteral("S%1").arg(number);
        // The print hooks report success without printing, so a store never stops at a printer.
        hooks_.print_document = [](const w_record &, const QList<w_record> &, const AxleData &) {
            return true;
        };
        hooks_.print_ticket = [](const w_record &) { return true; };
    }

    // Opened for appending, so a second run of the same station adds to its log instead of
    // replacing it.
    bool open_log(const QString &path)
    {
        log_.setFileName(path);
        return log_.open(QIODevice::WriteOnly | QIODevice::Append);
    }

    int run(int seconds, int pace_ms)
    {
        // A failed tidy is tallied under "tidy" and logged like a failed operation, and the run
        // still goes on.
        const Result tidy = tidy_data_folder(st_);
        if (!tidy.ok())
            note("tidy", QString(), false, 0, tidy.error.text());
        QElapsedTimer t;
        t.start();
        // The time limit is checked only between operations, so the last one may end past it.
        while (t.elapsed() < qint64(seconds) * 1000) {
            QElapsedTimer op;
            op.start();
            one_operation();
            const qint64 ms = op.elapsed();
            longest_ms_ = std::max(longest_ms_, ms);
            // Counts operations of a second or more: 1000 ms counts, 999 ms does not.
            slow_ += ms >= 1000;
            // bounded(pace_ms + 1) gives 0 to pace_ms inclusive: --pace-ms 50 sleeps 0 to 50 ms,
            // and 0 means no pause.
            if (pace_ms > 0)
                QThread::msleep(rng_.bounded(pace_ms + 1));
        }
        QStringList parts;
        int total = 0;
        for (auto it = tally_.cbegin(); it != tally_.cend(); ++it) {
            parts << QStringLiteral("%1 %2/%3/%4/%5/%6")
                         .arg(it.key())
                         .arg(it->done)
                         .arg(it->gone)
                         .arg(it->busy)
                         .arg(it->failed)
                         .arg(it->partly);
            // partly is left out: such an operation is also tallied as done, busy or failed by
            // note, so adding it would count it twice.
            total += it->done + it->gone + it->busy + it->failed;
        }
        say(QStringLiteral("station %1: %2 operations in %3 s (done/gone/busy/failed/partly): %4")
                .arg(number_)
                .arg(total)
                .arg(seconds)
                .arg(parts.join(QStringLiteral(", "))));
        // How long the operator would have waited: for the report, not a verdict.
        say(QStringLiteral("station %1: longest operation %2 ms, %3 of 1 s or more")
                .arg(number_)
                .arg(longest_ms_)
                .arg(slow_));
        // Failed operations do not change the exit code, the check judges them; only an error
        // writing the intent log gives 1.
        return log_.error() == QFileDevice::NoError ? 0 : 1;
    }

private:
    // Reads the yard, then rolls 0..99: below 30 initial, 30-49 finish an own truck, 50-55 finish
    // any truck, 56-65 single, 66-79 edit own, 80-84 remove own, 85-86 remove any, 87-99 delete a
    // finished one. Finishing or removing other stations' trucks makes the stations compete for
    // the same lines.
    void one_operation()
    {
        const QList<w_record> open = open_weighings();
        QList<w_record> own;
        for (const w_record &r : open) {
            if (r.registry.startsWith(prefix_))
                own << r;
        }
        // The yard of one station stays small, as a real one does.
        const int roll = own.size() >= 25 ? 30 + int(rng_.bounded(70)) : int(rng_.bounded(100));
        if (roll < 30)
            initial();
        else if (roll < 50)
            finish(pick(own));
        else if (roll < 56)
            finish(pick(open));
        else if (roll < 66)
            single();
        else if (roll < 80)
            edit(pick(own));
        else if (roll < 85)
            remove(pick(own));
        else if (roll < 87)
            remove(pick(open));
        else
            delete_finished();
    }

    // The open list as the main window reads it before each operation.
    QList<w_record> open_weighings()
    {
        // The read's result is not checked; the list it leaves is what the roll and the picks use.
        QList<w_record> records;
        read_records(st_.data.plac(), &records);
        return records;
    }

    const w_record *pick(const QList<w_record> &list)
    {
        // The pointer points into the caller's list and is valid only while that list lives; an
        // empty list gives null, which every caller turns into an initial weighing.
        return list.isEmpty() ? nullptr : &list[rng_.bounded(int(list.size()))];
    }

    // A multiple of 10 from `from` up to `to` - 10: mass(8000, 40000) is 10 × (800 + 0..3199), so
    // 8000 to 39990.
    double mass(int from, int to) { return 10.0 * (from / 10 + rng_.bounded((to - from) / 10)); }

    QString next_registry()
    {
        // Six digits with leading zeros, "S3-000001"; each call takes the next serial, stored or
        // not, so no two forms of one run share one.
        return prefix_ + QStringLiteral("%1").arg(++serial_, 6, 10, QLatin1Char('0'));
    }

    // "K3-1", "K3-2" and on: a new driver for every form and every edit, so the check can tell
    // which edit the yard line carries.
    QString next_driver() { return QStringLiteral("K%1-%2").arg(number_).arg(++drivers_); }

    // A new document as the weighing buttons start it: the counter loaded,
    // its number proposed and taken again under the lock on OK.
    WeighingForm new_form(WeighingMode mode, double current)
    {
        // Loaded again before every form, because other stations move the counter on between
        // operations.
        doc_counter_load(&st_.document_counter, st_.data.nast_dok(),
                         st_.settings.Nowa_numeracja_dokumentu_wagowego, clock_.now());
        WeighingForm f;
        f.request.mode = mode;
        f.request.weighing_time = datetime_text(clock_.now());
        f.request.current_weight = current;
        f.request.display_text = mass_text(current, 0);
        f.request.operator_name = st_.operator_name;
        f.request.document_counter = st_.document_counter.next;
        QDateTime when;
        // The weighing time goes through text and back, so the number is composed from the same
        // second the form shows.
        parse_datetime(f.request.weighing_time, &when);
        // The stored record may carry another number than this proposal, so the intents log
        // r.record.weight_doc rather than this field.
        f.weight_doc = f.proposed_doc =
            doc_number_compose(kDocPattern, st_.document_counter.next, when);
        f.registry = next_registry();
        f.driver = next_driver();
        f.time_in = f.request.weighing_time;
        // The exit time holds the station's message text under M_FWEIGHT_NONE, as an open weighing
        // has; edit puts the same text back.
        f.time_out = st_.messages.text("M_FWEIGHT_NONE");
        f.weight_dirty = QStringLiteral("0");
        f.vat = QStringLiteral("23");
        f.operator_name = st_.operator_name;
        f.current_weight = current;
        return f;
    }

    // An open weighing as the document dialog loads it for modes 2 and 3.
    bool load_open(const w_record &r, WeighingMode mode, const char *what, WeighingForm *form)
    {
        // An open weighing is found by its document, registration and entry time as text; a failed
        // load is tallied gone, busy or failed under `what`.
        const OpenWeighingKey key{r.weight_doc, r.registry, datetime_text(r.time_in)};
        const StoredWeighing stored = load_open_weighing(st_, key);
        if (!stored.result.ok()) {
            note(what, r.registry, stored.result.status == Result::Gone, 0,
                 stored.result.error.text());
            return false;
        }
        *form = form_from_stored_line(stored.line);
        form->request.stored_line = stored.line;
        form->request.mode = mode;
        form->request.weighing_time = datetime_text(clock_.now());
        form->request.operator_name = st_.operator_name;
        form->request.open.weight_doc = key.weight_doc;
        form->request.open.registry = key.registry;
        form->request.open.time_in = key.time_in;
        return true;
    }

    // Starts an open weighing with one mass of 8000 to 39990 and no exit; its intent carries the
    // driver in field 4, which the check keeps as the driver the yard line must show.
    void initial()
    {
        const double first = mass(8000, 40000);
        WeighingForm f = new_form(WeighingMode::Initial, first);
        f.weight_in = mass_text(first, 0);
        f.weight_out = f.weight_net = QStringLiteral("-");
        StoreResult r;
        if (store("initial", f, &r))
            write({QStringLiteral("initial"), r.record.registry, r.record.weight_doc,
                   datetime_text(r.record.time_in), r.record.driver});
    }

    void single()
    {
        // Gross 15000..39990 over tare 5000..13990, so the net is always above zero; e.g. 20000 -
        // 8000 gives 12000.
        const double gross = mass(15000, 40000);
        const double tare = mass(5000, 14000);
        WeighingForm f = new_form(WeighingMode::Single, gross);
        f.weight_in = mass_text(gross, 0);
        f.weight_out = mass_text(tare, 0);
        f.weight_net = mass_text(gross - tare, 0);
        StoreResult r;
        // The exit time goes into field 4, from which the check derives the month file the record
        // must be in.
        if (store("single", f, &r))
            write({QStringLiteral("single"), r.record.registry, r.record.weight_doc,
                   datetime_text(r.record.time_in), datetime_text(r.record.time_out)});
    }

    // Finishes an open weighing with a second mass of 5000 to 39990 and a random material; a null
    // pick becomes an initial instead.
    void finish(const w_record *open)
    {
        // A record whose two times are equal is a single weighing in every
        // file and report: no truck leaves in the second it came in.
        if (!open || datetime_text(open->time_in) == datetime_text(clock_.now()))
            return initial();
        WeighingForm f;
        if (!load_open(*open, WeighingMode::Final, "final", &f))
            return;
        const double second = mass(5000, 40000);
        double first = 0;
        // Its result is not checked; an unreadable entry mass leaves first at 0.
        parse_number(f.weight_in, &first);
        const int m = 1 + int(rng_.bounded(kMaterials));
        f.request.current_weight = second;
        f.request.display_text = mass_text(second, 0);
        f.current_weight = second;
        f.time_out = f.request.weighing_time;
        f.weight_out = mass_text(second, 0);
        f.weight_net = mass_text(std::abs(first - second), 0);
        // 1 when the truck left heavier, 2 when lighter, 0 when both masses are equal.
        f.type_shown = second > first ? 1 : second < first ? 2 : 0;
        f.material_name = material_name(m);
        f.material_code = QString::number(m);
        f.weight_dirty = QStringLiteral("0");
        // The stock change as stock_change gives it for the two masses; logged in field 6 so the
        // check can sum each material's changes and compare the sum with material.txt.
        const double change = stock_change(first, second, 0);
        StoreResult r;
        if (store("final", f, &r))
            write({QStringLiteral("final"), r.record.registry, r.record.weight_doc,
                   datetime_text(r.record.time_in), datetime_text(r.record.time_out),
                   f.material_name, mass_text(change, 0)});
    }

    // Reloads one of this station's open weighings and stores it with a new driver, still open;
    // the driver logged in field 3 becomes the one the check expects on the yard.
    void edit(const w_record *open)
    {
        if (!open)
            return initial();
        WeighingForm f;
        if (!load_open(*open, WeighingMode::EditOpen, "edit", &f))
            return;
        f.driver = next_driver();
        f.time_out = st_.messages.text("M_FWEIGHT_NONE");
        f.weight_out = f.weight_net = QStringLiteral("-");
        StoreResult r;
        if (store("edit", f, &r))
            write(
                {QStringLiteral("edit"), r.record.registry, r.record.weight_doc, r.record.driver});
    }

    // Removes a picked open truck, this station's or another's; the logs are merged by
    // registration, so removing another station's truck still lands in that truck's story.
    void remove(const w_record *open)
    {
        if (!open)
            return initial();
        const OpenWeighingKey key{open->weight_doc, open->registry, datetime_text(open->time_in)};
        // r.affected, the count of lines the removal took, is logged; the check wants exactly one
        // per successful remove or delete.
        const Result r = remove_open_weighing(st_, key);
        if (r.ok())
            write({QStringLiteral("remove"), key.registry, key.weight_doc,
                   QString::number(r.affected)});
        // Called on success too: note then only tallies done, and otherwise logs gone, busy or
        // failed.
        note("remove", key.registry, r.status == Result::Gone, 0, r.error.text(), r.ok());
    }

    // One of the finished weighings of this month, as the list shows them.
    void delete_finished()
    {
        QList<w_record> finished;
        // Only the month file of the current clock is read, so weighings finished in earlier
        // months are not deleted here.
        read_records(month_file_path(st_.data, clock_.now()), &finished);
        const w_record *f = pick(finished);
        if (!f)
            return initial();
        const FinishedWeighingKey key{f->weight_doc, f->registry, datetime_text(f->time_in),
                                      datetime_text(f->time_out)};
        const Result r = delete_finished_weighing(st_, key);
        if (r.ok()) {
            // A blank or whitespace-only material counts as none: the line logs an empty name and
            // 0, which the check adds to no stock.
            const bool material = !f->material_name.simplified().isEmpty();
            // weight_out - weight_in, the opposite of the weight_in - weight_out check_stock sums
            // for each finished record still in a file, so a deleted weighing cancels its own
            // share.
            write({QStringLiteral("delete"), key.registry, key.weight_doc,
                   material ? f->material_name : QString(),
                   mass_text(material ? f->weight_out - f->weight_in : 0, 0),
                   QString::number(r.affected)});
        }
        note("delete", key.registry, r.status == Result::Gone, 0, r.error.text(), r.ok());
    }

    // OK pressed, and pressed again while the weighing is stored only in
    // part, as the operator would.
    bool store(const char *what, const WeighingForm &f, StoreResult *r)
    {
        // One progress object goes into every try; its number is what note logs when the store
        // fails, so the check can count a number taken for an unstored document.
        StoreProgress progress;
        *r = store_weighing(st_, f, hooks_, progress);
        bool partly = false;
        // Up to three retries while the store is only partly done: StoredPartly, StoredPartly,
        // Stored tallies partly once and done once.
        for (int again = 0; again < 3 && r->status == StoreResult::StoredPartly; ++again) {
            partly = true;
            *r = store_weighing(st_, f, hooks_, progress);
        }
        const bool stored = r->status == StoreResult::Stored;
        const QString message = store_result_text(st_.messages, r->error);
        if (partly)
            ++tally_[QString::fromLatin1(what)].partly;
        // After three retries it may still be partly stored; the check lists this line among
        // operations not done, and note below tallies it as busy or failed.
        if (r->status == StoreResult::StoredPartly) {
            // Stored, but not all of it: the check has to hear of it.
            write({QStringLiteral("partly"), QString::fromLatin1(what), f.registry,
                   r->record.weight_doc, one_line(message)});
        }
        note(what, f.registry, r->status == StoreResult::Gone, progress.number, message, stored);
        return stored;
    }

    // What did not succeed: logged, but it is no intent.
    void note(const char *what, const QString &registry, bool gone, int number,
              const QString &message, bool ok = false)
    {
        // Tallies under the operation name; a success writes nothing here, because the caller
        // writes its own intent line.
        Tally &t = tally_[QString::fromLatin1(what)];
        if (ok) {
            ++t.done;
            return;
        }
        if (gone) {
            ++t.gone;
            write({QStringLiteral("gone"), QString::fromLatin1(what), registry});
            return;
        }
        // A message containing kBusy anywhere counts as busy; every other failure that is not Gone
        // counts as failed.
        const bool busy = message.contains(kBusy);
        ++(busy ? t.busy : t.failed);
        // Fields: kind, operation, registration, the number composed from the progress number
        // (empty when 0) and the message; the check reads field 3 as a number used up.
        write({busy ? QStringLiteral("busy") : QStringLiteral("failed"), QString::fromLatin1(what),
               registry, number ? doc_number_compose(kDocPattern, number, QDateTime()) : QString(),
               one_line(message)});
    }

    void write(const QStringList &fields)
    {
        // One tab-separated UTF-8 line, flushed at once so each intent reaches the file before the
        // next operation starts.
        log_.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        log_.flush();
    }

    int number_;
    QRandomGenerator rng_;
    QString prefix_;
    SystemClock clock_;
    Station st_;
    StoreHooks hooks_;
    QFile log_;
    // serial_ and drivers_ start at 0 in each run of the program.
    int serial_ = 0;
    int drivers_ = 0;
    qint64 longest_ms_ = 0;
    int slow_ = 0;
    // A QMap, so the summary lists operations in name order.
    QMap<QString, Tally> tally_;
};

// --- the check ---------------------------------------------------------------

// One weighing as the intent logs of all stations tell it.
struct Story
{
    // The document number the creating intent logged; the folder's copy must carry the same one.
    QString doc;
    QString driver;     // the last one an edit of its station stored
    QString month;      // the file it was finished into, when finished
    int created = 0;    // initial or single weighings stored
    int finished = 0;   // finals and singles stored
    int removed = 0;    // taken off the yard without a final
    int deleted = 0;    // finished and deleted again
    int lines_gone = 0; // lines the removes and deletes said they took
};

// One line of the folder with the file it was read from; one registration may collect several.
struct Found
{
    QString file; // name in the data folder
    w_record record;
};

// Reads every station's intent log, then the folder, and counts each disagreement under a named
// figure; run prints them all and exits 1 if any is not zero.
class Checker
{
public:
    Checker(const QString &workdir, int stations)
        : workdir_(workdir), stations_(stations), data_(DataFolder::in_working_directory(workdir))
    {
    }

    // Order matters: read_intents names the figures in print order and fills stories and numbers,
    // read_folder adds the folder's numbers and materials, and the checks after them use both.
    int run()
    {
        read_intents();
        read_folder();
        compare_weighings();
        check_numbers();
        check_stock();
        count_leftovers();

        // One "name value" line per figure, zeros included, e.g. "lost 0".
        for (const auto &[name, value] : figures_)
            say(QStringLiteral("%1 %2").arg(name).arg(value));
        QStringList parts;
        int total = 0;
        for (auto it = intents_.cbegin(); it != intents_.cend(); ++it) {
            parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
            total += it.value();
        }
        say(QStringLiteral("operations stored %1 (%2)").arg(total).arg(parts.join(", ")));
        parts.clear();
        for (auto it = others_.cbegin(); it != others_.cend(); ++it)
            parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        say(QStringLiteral("operations not done: %1").arg(parts.join(", ")));
        say(QStringLiteral("operations stored by station 1..%1: %2")
                .arg(stations_)
                .arg(per_station_.join(QLatin1Char(' '))));
        say(QStringLiteral("edits overwritten by a final loaded before them (not counted) %1")
                .arg(edits_lost_to_final_));
        for (const QString &sample : std::as_const(samples_))
            say(QStringLiteral("  ") + sample);
        // A figure may be negative ("counter off") or 1 ("nothing stored"); any value but zero
        // fails the run.
        for (const auto &figure : figures_) {
            if (figure.second != 0)
                return 1;
        }
        return 0;
    }

private:
    // Figures are a list of pairs kept in the order first named; an unknown name is appended at 0.
    // Each returned reference is used at once, before another append could move the list's
    // elements.
    int &figure(const char *name)
    {
        for (auto &f : figures_) {
            if (f.first == QLatin1String(name))
                return f.second;
        }
        figures_.append({QString::fromLatin1(name), 0});
        return figures_.last().second;
    }

    // The first few findings of each kind, so that a fault can be followed.
    void sample(const char *name, const QString &what)
    {
        ++figure(name);
        // Every finding counts, but only the first five texts per name are kept: eight torn lines
        // give the figure 8 and five samples.
        if (sampled_[QString::fromLatin1(name)]++ < 5)
            samples_ << QStringLiteral("%1: %2").arg(QString::fromLatin1(name), what);
    }

    void read_intents()
    {
        // Every figure is printed, the zeros too, in a fixed order.
        for (const char *name :
             {"lost", "duplicated", "unexpected", "wrong driver", "conflicting successes",
              "torn lines", "document numbers used twice", "counter off", "stock off intents",
              "stock off records", "leftover files", "failed", "nothing stored"})
            figure(name);
        int successes = 0;
        // A station whose log cannot be opened counts as storing 0.
        for (int s = 1; s <= stations_; ++s) {
            QFile f(intent_path(workdir_, s));
            int of_station = 0;
            if (f.open(QIODevice::ReadOnly)) {
                // Splitting at LF leaves an empty piece after the last line, which is skipped like
                // any other empty line.
                for (const QByteArray &raw : f.readAll().split('\n')) {
                    if (!raw.isEmpty())
                        of_station +=
                            take_intent(s, QString::fromUtf8(raw).split(QLatin1Char('\t')));
                }
            }
            per_station_ << QString::number(of_station);
            successes += of_station;
        }
        // A run that stored nothing proves nothing.
        figure("nothing stored") = successes == 0;
    }

    // 1 when the line says something was done.
    int take_intent(int station, const QStringList &f)
    {
        // f.value gives an empty string for a missing field, so a short line reads as blanks
        // instead of failing.
        const QString kind = f.value(0);
        const QString registry = f.value(1);
        if (kind == QLatin1String("gone") || kind == QLatin1String("failed") ||
            kind == QLatin1String("busy")) {
            // Counted by kind and operation, e.g. "busy final"; in these lines field 1 is the
            // operation, not a registration.
            ++others_[kind + QLatin1Char(' ') + f.value(1)];
            if (kind != QLatin1String("gone")) {
                // A number taken for a document that was then not stored
                // is still used up.
                if (const int n = doc_serial(f.value(3)))
                    note_number(n, f.value(2));
                // Busy only waited too long for the lock; failed is a fault.
                if (kind == QLatin1String("failed"))
                    ++figure("failed");
                // Up to three failure texts per station, shown in the report without adding to any
                // figure.
                if (++failures_shown_[station] <= 3)
                    samples_ << QStringLiteral("station %1 %2 %3 %4: %5")
                                    .arg(station)
                                    .arg(kind, f.value(1), f.value(2), f.value(4).left(300));
            }
            return 0;
        }
        if (kind == QLatin1String("partly")) {
            ++others_[QStringLiteral("partly ") + f.value(1)];
            return 0;
        }
        // Every other kind counts as stored and adds to the story of its registration.
        ++intents_[kind];
        Story &s = stories_[registry];
        // Both create the weighing; a single also finishes at once, its month from the exit time
        // in field 4.
        if (kind == QLatin1String("initial") || kind == QLatin1String("single")) {
            ++s.created;
            s.doc = f.value(2);
            if (kind == QLatin1String("initial")) {
                s.driver = f.value(4);
            } else {
                ++s.finished;
                s.month = month_of(f.value(4));
            }
            note_number(doc_serial(s.doc), registry);
        } else if (kind == QLatin1String("edit")) {
            // The last edit logged replaces the driver, so the yard line must carry the driver of
            // the latest edit.
            s.driver = f.value(3);
        } else if (kind == QLatin1String("final")) {
            ++s.finished;
            s.month = month_of(f.value(4));
            // Field 5 is the material and field 6 the change the station logged for it.
            stock_intent_[f.value(5)] += f.value(6).toDouble();
        } else if (kind == QLatin1String("remove")) {
            ++s.removed;
            s.lines_gone += f.value(3).toInt();
        } else if (kind == QLatin1String("delete")) {
            ++s.deleted;
            // Lines taken are in field 5 here, after the material and its change.
            s.lines_gone += f.value(5).toInt();
            if (!f.value(3).isEmpty())
                stock_intent_[f.value(3)] += f.value(4).toDouble();
        } else {
            // A kind this program never writes means a damaged line.
            sample("torn lines", QStringLiteral("intent-%1.txt: %2").arg(station).arg(f.join(' ')));
            return 0;
        }
        return 1;
    }

    static QString month_of(const QString &time_out)
    {
        QDateTime t;
        // An unreadable time gives an empty month, which compare_weighings then takes as "expected
        // nowhere".
        return parse_datetime(time_out, &t) ? month_file_name(t) : QString();
    }

    void note_number(int n, const QString &registry)
    {
        // Grouped by registration: dw-7 seen under S1-000003 in the log and in the folder stays
        // one use; seen under S2-000001 as well, it becomes two.
        if (n > 0)
            numbers_[n].insert(registry);
    }

    // Every line of the file, each of which must be whole: ended by CR LF,
    // not empty and readable by `readable`.
    QList<QByteArray> whole_lines(const QString &name,
                                  const std::function<bool(const QByteArray &)> &readable)
    {
        // A file that cannot be opened gives no lines, so a missing plac_p.txt is simply empty.
        QFile f(data_.file(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        QList<QByteArray> pieces = bytes.split('\n');
        // "a\r\nb\r\n" splits into "a\r", "b\r" and "", and the empty piece goes; without a final
        // LF the unended last line itself is dropped here, after being reported below.
        pieces.removeLast(); // after the final line feed, or a last line without one
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            sample("torn lines", QStringLiteral("%1: last line without its end: %2")
                                     .arg(name, QString::fromLatin1(bytes.right(60))));
        QList<QByteArray> lines;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            QByteArray line = pieces[i];
            const bool crlf = line.endsWith('\r');
            if (crlf)
                line.chop(1);
            // Each line must end in CR before its LF, be non-empty and pass `readable`; a failing
            // one is sampled with its 1-based number and left out.
            if (!crlf || line.isEmpty() || !readable(line)) {
                sample("torn lines", QStringLiteral("%1 line %2: \"%3\"")
                                         .arg(name)
                                         .arg(i + 1)
                                         .arg(cp1250_decode(line.left(80))));
                continue;
            }
            lines << line;
        }
        return lines;
    }

    void read_folder()
    {
        const auto record_readable = [](const QByteArray &line) {
            return record_bytes_readable(line);
        };
        // The yard and its entry file first, then every monthly file and entry file in name order.
        QStringList names = {QStringLiteral("plac.txt"), QStringLiteral("plac_p.txt")};
        for (const QString &name : QDir(data_.dir).entryList(QDir::Files, QDir::Name)) {
            if (month_file_name_pattern().match(name).hasMatch())
                names << name;
        }
        for (const QString &name : std::as_const(names)) {
            for (const QByteArray &line : whole_lines(name, record_readable)) {
                w_record r;
                parse_record_bytes(line, &r);
                if (name.endsWith(QLatin1String("_p.txt"))) {
                    // Portions are never stored by these stations.
                    sample("unexpected", QStringLiteral("%1: entry %2").arg(name, r.registry));
                    continue;
                }
                // Grouped by registration, so a weighing found twice, in one file or two, reaches
                // compare_weighings as two entries.
                found_[r.registry].append({name, r});
                // Numbers in the folder count too, so a number stored but never logged still
                // raises the highest number taken.
                note_number(doc_serial(r.weight_doc), r.registry);
            }
        }
        // material.txt lines are parsed once as the readability test and once more to keep them.
        for (const QByteArray &line :
             whole_lines(QStringLiteral("material.txt"), [](const QByteArray &l) {
                 m_record m;
                 return material_line_parse(cp1250_decode(l), &m);
             })) {
            m_record m;
            material_line_parse(cp1250_decode(line), &m);
            materials_.append(m);
        }
    }

    // Decides for each logged weighing where exactly one copy must be and matches the folder's
    // lines against that; what no story claims is reported afterwards.
    void compare_weighings()
    {
        for (auto it = stories_.cbegin(); it != stories_.cend(); ++it) {
            const QString &registry = it.key();
            const Story &s = it.value();
            // With the lock each weighing is created once, finished or
            // removed at most once, and deleted only once it was finished.
            const bool conflict =
                s.created != 1 || s.finished + s.removed > 1 || s.deleted > s.finished ||
                s.deleted > 1 ||
                (s.removed + s.deleted > 0 && s.lines_gone != s.removed + s.deleted);
            // Created 1, finished 1, deleted 1 with one line taken is a whole story; a second
            // delete, or a remove that took 0 lines, is a conflict.
            if (conflict)
                sample("conflicting successes",
                       QStringLiteral("%1: created %2, finished %3, removed %4, deleted %5, "
                                      "lines taken %6")
                           .arg(registry)
                           .arg(s.created)
                           .arg(s.finished)
                           .arg(s.removed)
                           .arg(s.deleted)
                           .arg(s.lines_gone));
            QString place; // where it must be; empty: nowhere
            // Finished and not deleted: the month file of its exit; created and never finished,
            // removed or deleted: the yard; otherwise nowhere.
            if (s.deleted == 0 && s.finished > 0)
                place = s.month;
            else if (s.deleted == 0 && s.removed == 0 && s.created > 0)
                place = QStringLiteral("plac.txt");
            // take removes the registration, so what remains in found_ afterwards belongs to no
            // story.
            const QList<Found> found = found_.take(registry);
            int there = 0;
            for (const Found &f : found) {
                if (f.file != place) {
                    sample("unexpected",
                           QStringLiteral("%1 (%2) in %3, expected %4")
                               .arg(registry, f.record.weight_doc, f.file,
                                    place.isEmpty() ? QStringLiteral("nowhere") : place));
                    continue;
                }
                if (++there > 1) {
                    sample("duplicated",
                           QStringLiteral("%1 (%2) in %3").arg(registry, s.doc, place));
                    continue;
                }
                if (f.record.weight_doc != s.doc)
                    sample("unexpected", QStringLiteral("%1 carries %2, stored as %3")
                                             .arg(registry, f.record.weight_doc, s.doc));
                // Only a yard line must show the last logged driver; a finished one may not, as
                // counted below.
                if (place == QLatin1String("plac.txt") && f.record.driver != s.driver)
                    sample("wrong driver", QStringLiteral("%1: %2, last stored %3")
                                               .arg(registry, f.record.driver, s.driver));
                // A final takes the document as it was loaded, before the
                // lock; an edit stored in between is overwritten. Not a
                // fault of the lock, but worth knowing how often it happens.
                if (place != QLatin1String("plac.txt") && !s.driver.isEmpty() &&
                    f.record.driver != s.driver)
                    ++edits_lost_to_final_;
            }
            if (!place.isEmpty() && there == 0)
                sample("lost",
                       QStringLiteral("%1 (%2), expected in %3").arg(registry, s.doc, place));
        }
        // Whatever is left no successful operation put there.
        for (auto it = found_.cbegin(); it != found_.cend(); ++it) {
            for (const Found &f : it.value())
                sample("unexpected", QStringLiteral("%1 (%2) in %3, no station stored it")
                                         .arg(it.key(), f.record.weight_doc, f.file));
        }
    }

    void check_numbers()
    {
        // The highest number from the logs and the folder together, since a used number may be in
        // only one of them.
        int highest = 0;
        for (auto it = numbers_.cbegin(); it != numbers_.cend(); ++it) {
            highest = std::max(highest, it.key());
            if (it.value().size() > 1)
                sample("document numbers used twice",
                       QStringLiteral("dw-%1: %2")
                           .arg(it.key())
                           .arg(QStringList(it.value().values()).join(QLatin1Char(' '))));
        }
        QStringList lines;
        read_lines(data_.nast_dok(), &lines);
        bool ok = false;
        // Only the first line of nast_dok is read as the counter.
        const int counter = lines.value(0).toInt(&ok);
        if (!ok || counter != highest + 1) {
            // The figure is the counter's distance from highest + 1: 41 after numbers up to 42
            // gives -2; an unreadable counter gives -1.
            figure("counter off") = ok ? counter - (highest + 1) : -1;
            samples_ << QStringLiteral(
                            "counter off: nast_dok.txt holds %1, highest number taken %2")
                            .arg(lines.value(0))
                            .arg(highest);
        }
    }

    void check_stock()
    {
        QHash<QString, double> from_records;
        // What the finished weighings still in the files changed: the
        // deleted ones gave theirs back.
        QDir dir(data_.dir);
        // Only the monthly files, not their _p entry files nor the yard: open weighings add no
        // stock here.
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            if (!month_file_name_pattern().match(name).hasMatch() ||
                name.endsWith(QLatin1String("_p.txt")))
                continue;
            QList<w_record> records;
            read_records(data_.file(name), &records);
            for (const w_record &r : std::as_const(records)) {
                if (!r.material_name.simplified().isEmpty())
                    from_records[r.material_name] += r.weight_in - r.weight_out;
            }
        }
        QSet<QString> seen;
        for (const m_record &m : std::as_const(materials_)) {
            if (seen.contains(m.name))
                sample("stock off records", QStringLiteral("%1 twice in material.txt").arg(m.name));
            seen.insert(m.name);
            const double intended = stock_intent_.value(m.name);
            // Within half a unit: 1000.4 against 1000 passes, 1001 does not.
            if (std::abs(m.stock - intended) > 0.5)
                sample("stock off intents",
                       QStringLiteral("%1: %2, the stored changes sum to %3")
                           .arg(m.name, mass_text(m.stock, 0), mass_text(intended, 0)));
            const double recorded = from_records.value(m.name);
            // The same stock against the finished records too, so a stock that agrees with the
            // logs but not the files, or the reverse, shows which side differs.
            if (std::abs(m.stock - recorded) > 0.5)
                sample("stock off records",
                       QStringLiteral("%1: %2, the finished weighings in the files sum to %3")
                           .arg(m.name, mass_text(m.stock, 0), mass_text(recorded, 0)));
        }
        for (int i = 1; i <= kMaterials; ++i) {
            if (!seen.contains(material_name(i)))
                sample("stock off records",
                       QStringLiteral("%1 missing from material.txt").arg(material_name(i)));
        }
    }

    // What an operation leaves only while it runs: its journal, scratch
    // files and backups. Every station has ended, so none may be left.
    void count_leftovers()
    {
        const QDir dir(data_.dir);
        // Hidden and system files are listed too, since the scratch names start with a dot.
        for (const QString &name :
             dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
            // The operation journal by its own name, or a dot-file ending in .tmp, .new or .old.
            if (name == DataOperation::journal_name() ||
                (name.startsWith(QLatin1Char('.')) &&
                 (name.endsWith(QLatin1String(".tmp")) || name.endsWith(QLatin1String(".new")) ||
                  name.endsWith(QLatin1String(".old")))))
                sample("leftover files", name);
        }
    }

    QString workdir_;
    int stations_;
    DataFolder data_;
    // A list of pairs rather than a hash, so figures print in the order read_intents names them.
    QList<QPair<QString, int>> figures_;
    QHash<QString, int> sampled_;
    QStringList samples_;
    QHash<int, int> failures_shown_;
    QStringList per_station_;
    int edits_lost_to_final_ = 0;
    QMap<QString, int> intents_;
    QMap<QString, int> others_;
    QMap<QString, Story> stories_;
    QHash<QString, QList<Found>> found_;
    // A set per number, so the same registration seen in log and folder counts once.
    QMap<int, QSet<QString>> numbers_;
    QHash<QString, double> stock_intent_;
    QList<m_record> materials_;
};

// Prints the three command forms and returns 2, the exit code for every wrong command line.
int usage()
{
    say(QStringLiteral(
        "usage: waga_stress prepare <workdir>\n"
        "       waga_stress run <workdir> <station> <seconds> [--pace-ms N] [--no-lock] "
        "[--seed N]\n"
        "       waga_stress check <workdir> <stations>"));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    // A missing directory argument yields the current directory, but each command checks its
    // argument count before using it.
    const QString workdir = QDir(args.value(1)).absolutePath();
    if (command == QLatin1String("prepare") && args.size() == 2)
        return prepare(workdir);
    if (command == QLatin1String("check") && args.size() == 3) {
        const int stations = args[2].toInt();
        // A station count that is not a positive number, e.g. "x" read as 0, gives the usage text.
        return stations > 0 ? Checker(workdir, stations).run() : usage();
    }
    if (command != QLatin1String("run") || args.size() < 4)
        return usage();
    const int station = args[2].toInt();
    const int seconds = args[3].toInt();
    int pace_ms = 0;
    bool lock = true;
    // A random seed unless --seed gives one; it is printed below so a run's random choices can be
    // repeated.
    quint32 seed = QRandomGenerator::global()->generate();
    for (int i = 4; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--no-lock"))
            lock = false;
        else if (args[i] == QLatin1String("--pace-ms") && i + 1 < args.size())
            pace_ms = args[++i].toInt();
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size())
            seed = args[++i].toUInt();
        else
            return usage();
    }
    // toInt gives 0 for anything not a number, so a mistyped station or duration lands here too.
    if (station <= 0 || seconds <= 0 || pace_ms < 0)
        return usage();
    // The negative control: what the stations do to each other without it.
    DataLock::set_enabled_for_tests(lock);
    StationRun run(workdir, station, seed);
    // The log is opened before the first operation; without it the station exits 2 having done
    // nothing.
    if (!run.open_log(intent_path(workdir, station))) {
        say(QStringLiteral("cannot open %1").arg(intent_path(workdir, station)));
        return 2;
    }
    say(QStringLiteral("station %1: seed %2%3")
            .arg(station)
            .arg(seed)
            .arg(lock ? "" : ", no lock"));
    return run.run(seconds, pace_ms);
}
