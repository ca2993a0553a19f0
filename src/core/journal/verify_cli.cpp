/*
 * Runs the verify command: arguments become a Command, then either a printed code is looked up
 * through check_code, or anchors are gathered from a heads file and/or the remote log,
 * check_journal replays the journals over the month range, and the findings are printed month by
 * month. The current chain heads can be saved afterwards. Findings go to `out` and failures of the
 * command itself go to `err`, and every path ends in one of the kVerify exit codes.
 * verify_command_main binds the two devices to the process's standard output and error.
 */
#include "core/journal/verify_cli.h"

#include "core/app/command_options.h"
#include "core/journal/journal_heads.h"
#include "core/journal/journal_verify.h"
#include "core/remotelog/journal_anchor.h"
#include "core/store/data_folder.h"
#include "core/store/text_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Printed unchanged for --help. The report labels it explains are the same strings
// run_verify_command passes to list(), so the two must be changed together.
const char kHelp[] =
    "Użycie: waga verify [--from RRRR-MM] [--to RRRR-MM] [--data FOLDER]\n"
    "                    [--heads PLIK] [--save-heads PLIK] [--remote]\n"
    "       waga verify --code KOD [--data FOLDER]\n"
    "Sprawdza dziennik ważeń (folder dziennik/ w folderze danych) z plikami ważeń.\n"
    "\n"
    "Każdy zapis, zmiana i usunięcie rekordu ważenia dopisuje wiersz do pliku\n"
    "dziennik/RRRRMM_STACJA.txt stacji, która go wykonała; każdy wiersz niesie\n"
    "skrót SHA-256 rekordu i wartość łańcucha: skrót SHA-256 poprzedniej wartości\n"
    "i samego wiersza. Łańcuch stacji biegnie przez jej kolejne pliki miesięczne;\n"
    "pierwszy wiersz stacji pieczętuje pliki ważeń, jakie wtedy były.\n"
    "Sprawdzenie odtwarza dzienniki stacji w kolejności ich łańcuchów i dla\n"
    "każdego miesiąca zakresu (plików RRRRMM.txt i RRRRMM_p.txt, a bez --to także\n"
    "plac.txt i plac_p.txt) podaje:\n"
    "  rekord zmieniony         bajty rekordu inne niż w ostatnim wpisie dziennika\n"
    "  rekord bez wpisu         rekord, którego nie zna ani dziennik, ani pieczęć\n"
    "  brak rekordu             wpis dziennika, którego rekordu nie ma w pliku\n"
    "  kolejność rekordów       rekordy stacji w innej kolejności niż w dzienniku\n"
    "  przerwany łańcuch        wiersz lub plik dziennika zmieniony, dodany\n"
    "                           lub usunięty\n"
    "\n"
    "Sam folder tego nie dowodzi: kto może pisać w folderze danych, może też\n"
    "przeliczyć łańcuch, usunąć najnowsze ważenia z ich wierszami albo obciąć\n"
    "dziennik. Przed tym chronią końce łańcuchów zapisane poza stacją (--heads)\n"
    "i wysłane do zdalnego logu (--remote).\n"
    "\n"
    "  --from RRRR-MM           pierwszy miesiąc (domyślnie pierwszy w danych)\n"
    "  --to RRRR-MM             ostatni miesiąc (domyślnie ostatni w danych)\n"
    "  --data FOLDER            folder danych (domyślnie dane/ katalogu bieżącego)\n"
    "  --save-heads PLIK        zapisuje końce łańcuchów wszystkich plików\n"
    "                           dziennika do PLIKU (trzymać poza stacją)\n"
    "  --heads PLIK             niezgodne, gdy koniec zapisany w PLIKU nie leży\n"
    "                           już na swoim łańcuchu\n"
    "  --remote                 to samo z końcami wysłanymi do zdalnego logu\n"
    "                           (zdalny_log.ini folderu danych)\n"
    "  --code KOD               kod z wydruku (pierwsze cyfry szesnastkowe skrótu\n"
    "                           rekordu): czy ważenie jest takie, jak wydrukowane\n"
    "  --help                   ta pomoc\n"
    "\n"
    "Kod wyjścia: 0 wszystko zgodne, 1 niezgodność lub błąd odczytu,\n"
    "2 błędne argumenty.\n";

// Parsed options. Empty strings mean the option was not given; an empty `from` or `to` reaches
// check_journal as an open end.
struct Command
{
    QString from, to; // yyyymm
    QString data_dir;
    QString code;
    QString heads;      // checked against
    QString save_heads; // written to
    bool remote = false;
    bool help = false;
};

// Accepts only "RRRR-MM" with a month from 01 to 12 and gives six digits, e.g. "2026-03" becomes
// "202603", while "2026-3" and "2026-13" fail. Fixed-width digit strings compare in month order,
// which the range check in parse_arguments relies on.
bool parse_month(const QString &text, QString *yyyymm)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(0[1-9]|1[0-2])$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    *yyyymm = m.captured(1) + m.captured(2);
    return true;
}

// read_command_options is given two flags and six valued options and hands each one found to
// `take`. `take` assigns its field, so it also validates months and codes as they arrive; a
// failing `why` aborts parsing.
bool parse_arguments(const QStringList &arguments, Command *c, QString *error)
{
    const auto take = [c](const CommandOption &o, QString *why) {
        if (o.name == QLatin1String("--help")) {
            c->help = true;
        } else if (o.name == QLatin1String("--remote")) {
            c->remote = true;
        } else if (o.name == QLatin1String("--heads")) {
            c->heads = o.value;
        } else if (o.name == QLatin1String("--save-heads")) {
            c->save_heads = o.value;
        } else if (o.name == QLatin1String("--from") || o.name == QLatin1String("--to")) {
            if (!parse_month(o.value, o.name == QLatin1String("--from") ? &c->from : &c->to)) {
                *why = QString::fromUtf8("błędny miesiąc %1 „%2” (oczekiwano RRRR-MM)")
                           .arg(o.name, o.value);
                return false;
            }
        } else if (o.name == QLatin1String("--code")) {
            // Six to 64 hex digits in either case; 64 is a whole SHA-256 in hex. The code is kept
            // as typed and only upper-cased for printing.
            static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6,64}$"));
            if (!hex.match(o.value).hasMatch()) {
                *why = QString::fromUtf8("błędny kod „%1” (cyfry szesnastkowe)").arg(o.value);
                return false;
            }
            c->code = o.value;
        } else {
            // The only option left from the lists passed below is --data.
            c->data_dir = o.value;
        }
        return true;
    };
    if (!read_command_options(arguments, {QStringLiteral("--help"), QStringLiteral("--remote")},
                              {QStringLiteral("--from"), QStringLiteral("--to"),
                               QStringLiteral("--data"), QStringLiteral("--code"),
                               QStringLiteral("--heads"), QStringLiteral("--save-heads")},
                              take, error))
        return false;
    // Checked only after every option is read, because --from and --to may come in either order.
    // Equal months pass and give a one-month range.
    if (!c->from.isEmpty() && !c->to.isEmpty() && c->from > c->to) {
        *error = QString::fromUtf8("miesiąc --from jest późniejszy niż --to");
        return false;
    }
    return true;
}

// Converts to UTF-8, since the messages are Polish text with non-ASCII letters.
void write(QIODevice &out, const QString &text)
{
    out.write(text.toUtf8());
}

// One indented "title: item" line per item. An empty list prints nothing, so a month that holds
// shows only its summary line.
void list(QIODevice &out, const QString &title, const QStringList &items)
{
    for (const QString &item : items)
        write(out, QStringLiteral("  %1: %2\n").arg(title, item));
}

// Maps the lookup to an exit code. A read failure and every outcome but Unchanged give
// kVerifyFailed; the printed code is upper-cased, e.g. "a1b2c3" becomes "A1B2C3".
int report_code(const Command &c, const QString &data_dir, QIODevice &out, QIODevice &err)
{
    CodeCheck check;
    if (const Result r = check_code(data_dir, c.code, &check); r.failed()) {
        write(err, QStringLiteral("waga verify: %1: %2\n").arg(r.error.file, r.error.message));
        return kVerifyFailed;
    }
    const QString code = c.code.toUpper();
    switch (check.outcome) {
    case CodeCheck::Unchanged:
        write(out, QString::fromUtf8("%1: ważenie %2 w %3 jest niezmienione.\n")
                       .arg(code, check.record, check.file));
        return kVerifyHolds;
    case CodeCheck::Unjournalled:
        write(out, QString::fromUtf8("%1: ważenie %2 w %3 nie ma wpisu w dzienniku.\n")
                       .arg(code, check.record, check.file));
        return kVerifyFailed;
    case CodeCheck::Changed:
        write(out, QString::fromUtf8("%1: ważenie %2 zapisane w %3 zostało później zmienione "
                                     "lub usunięte (%4).\n")
                       .arg(code, check.record, check.file, check.journal));
        return kVerifyFailed;
    // Falls through to the shared message after the switch, which also covers a value outside the
    // enum.
    case CodeCheck::Unknown:
        break;
    }
    write(out, QString::fromUtf8("%1: żadne ważenie nie ma tego kodu.\n").arg(code));
    return kVerifyFailed;
}

} // namespace

// Order of work: parse, help, data folder, then either the code lookup or anchors, check, report,
// saved heads and verdict. Each early return picks its exit code on the spot.
int run_verify_command(const QStringList &arguments, const QString &working_directory,
                       QIODevice &out, QIODevice &err)
{
    Command c;
    QString error;
    if (!parse_arguments(arguments, &c, &error)) {
        write(err, QStringLiteral("waga verify: %1\n").arg(error));
        return kVerifyBadUsage;
    }
    // Help is honoured only after parsing succeeds, so a bad month alongside --help still gives
    // kVerifyBadUsage.
    if (c.help) {
        out.write(kHelp);
        return kVerifyHolds;
    }
    // DataFolder::for_command turns --data, or its default, into the folder to check, based on the
    // given working directory. A missing folder fails before any journal is read.
    const QString data_dir = DataFolder::for_command(working_directory, c.data_dir).dir;
    if (!QDir(data_dir).exists()) {
        write(err, QString::fromUtf8("waga verify: brak folderu danych „%1”\n").arg(data_dir));
        return kVerifyFailed;
    }
    // With --code the journal replay is skipped, so --from, --to, --heads, --remote and
    // --save-heads have no effect.
    if (!c.code.isEmpty())
        return report_code(c, data_dir, out, err);

    // Anchors from both sources go into one list. `anchored` separates "none asked for" (nullptr
    // reaches check_journal) from an asked-for but empty list, which is still passed and still
    // reported with its count of 0.
    QList<JournalHead> anchors;
    bool anchored = false;
    if (!c.heads.isEmpty()) {
        QByteArray bytes;
        // Relative paths are resolved against `working_directory`, not the process's current
        // directory.
        const QString path = QDir(working_directory).absoluteFilePath(c.heads);
        QList<JournalHead> saved;
        if (const Result r = read_file_bytes(path, &bytes); !r.ok()) {
            write(err, QString::fromUtf8("waga verify: nie można odczytać „%1”\n").arg(path));
            return kVerifyFailed;
        }
        if (!parse_heads(bytes, &saved, &error)) {
            write(err, QStringLiteral("waga verify: %1: %2\n").arg(path, error));
            return kVerifyFailed;
        }
        anchors += saved;
        anchored = true;
    }
    if (c.remote) {
        QList<SentHead> sent;
        if (!fetch_sent_heads(data_dir, &sent, &error)) {
            write(err, QString::fromUtf8("waga verify: zdalny log: %1\n").arg(error));
            return kVerifyFailed;
        }
        for (const SentHead &h : std::as_const(sent))
            anchors.append({h.station, h.file, 0, h.chain.toLatin1()});
        anchored = true;
    }

    JournalCheck check;
    if (const Result r =
            check_journal(data_dir, c.from, c.to, &check, anchored ? &anchors : nullptr);
        r.failed()) {
        write(err, QStringLiteral("waga verify: %1: %2\n").arg(r.error.file, r.error.message));
        return kVerifyFailed;
    }
    // At most one of these two folder-wide lines is printed; no_journal wins when both are set.
    if (check.no_journal)
        write(out, QString::fromUtf8("dziennik/: NIEZGODNY: brak dziennika ważeń, a są rekordy: "
                                     "żaden rekord nie jest potwierdzony (dziennik usunięty "
                                     "albo folder nigdy nie był zapisywany w dzienniku)\n"));
    else if (check.unsealed)
        write(out, QString::fromUtf8("dziennik/: dziennik bez pieczęci początku (zapisany przed "
                                     "nią): rekordy starsze niż jego pierwszy wiersz przyjęte "
                                     "bez potwierdzenia\n"));
    for (const MonthCheck &m : std::as_const(check.months)) {
        // A month written before any journal prints one short line and none of the finding lists.
        if (m.not_journalled()) {
            write(out, QString::fromUtf8("%1: niezapisany w dzienniku (rekordów: %2)\n")
                           .arg(m.month)
                           .arg(m.records));
            continue;
        }
        write(out, QString::fromUtf8("%1: %2 (rekordów: %3, zgodnych: %4, sprzed dziennika: %5, "
                                     "wierszy dziennika: %6)\n")
                       .arg(m.month, m.holds() ? QString::fromUtf8("zgodny")
                                               : QString::fromUtf8("NIEZGODNY"))
                       .arg(m.records)
                       .arg(m.matched)
                       .arg(m.before_journal)
                       .arg(m.journal_lines));
        list(out, QString::fromUtf8("rekord zmieniony"), m.changed);
        list(out, QString::fromUtf8("rekord bez wpisu"), m.unjournalled);
        list(out, QString::fromUtf8("brak rekordu"), m.missing);
        list(out, QString::fromUtf8("kolejność rekordów"), m.reordered);
        list(out, QString::fromUtf8("przerwany łańcuch"), m.breaks);
    }
    // The count is of all anchors, from the file and the remote log together; only the failing
    // ones are listed below.
    if (anchored) {
        write(out,
              QString::fromUtf8("Końce łańcuchów (%1): %2\n")
                  .arg(anchors.size())
                  .arg(check.anchors_failed.isEmpty() ? QString::fromUtf8("na swoich łańcuchach")
                                                      : QString::fromUtf8("NIEZGODNE")));
        list(out, QString::fromUtf8("koniec łańcucha"), check.anchors_failed);
    }
    // Printed only when the range has no months and the folder-wide missing-journal line was not
    // already printed.
    if (check.months.isEmpty() && !check.no_journal)
        write(out, QString::fromUtf8("Brak plików ważeń i dziennika w zakresie.\n"));
    // Heads are saved after the report, whether or not the check held. A failed write returns
    // kVerifyFailed before the verdict line, even when everything held.
    if (!c.save_heads.isEmpty()) {
        const QString path = QDir(working_directory).absoluteFilePath(c.save_heads);
        if (const Result r = write_file_bytes(path, heads_text(check.heads)); !r.ok()) {
            write(err, QString::fromUtf8("waga verify: nie można zapisać „%1”\n").arg(path));
            return kVerifyFailed;
        }
        write(out, QString::fromUtf8("Końce łańcuchów zapisane: %1\n").arg(path));
    }
    // The exit code follows check.holds() alone; the month and anchor lines above only describe
    // it.
    const bool holds = check.holds();
    write(out,
          holds ? QString::fromUtf8("Wynik: zgodne.\n") : QString::fromUtf8("Wynik: NIEZGODNE.\n"));
    return holds ? kVerifyHolds : kVerifyFailed;
}

// If either standard stream cannot be opened as a device, nothing runs and the result is
// kVerifyFailed.
int verify_command_main(const QStringList &arguments)
{
    QFile out;
    QFile err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return kVerifyFailed;
    const int code = run_verify_command(arguments, QDir::currentPath(), out, err);
    // A failed flush of the findings turns a pass into kVerifyFailed, so a cron job does not read
    // success from lost output. An existing failure code stands.
    if (!out.flush() && code == kVerifyHolds)
        return kVerifyFailed;
    return code;
}
