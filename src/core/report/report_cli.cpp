/*
 * Runs the report command. parse_arguments turns the options into a Command. run_report_command
 * then loads the station's messages and configuration from the data folder and takes one of three
 * paths: the visits list, a workbook, or the text or CSV bytes. Each path ends either in a file
 * resolved against the working directory and kept out of the data folder, or in bytes on `out`.
 * Any failure becomes one line on `err` through say. Usage errors return kReportBadUsage before
 * any data is read, except the date order, which waits for the station's messages.
 */
#include "core/report/report_cli.h"

#include "core/app/command_options.h"
#include "core/report/report.h"
#include "core/report/report_csv.h"
#include "core/report/report_file.h"
#include "core/report/report_text.h"
#include "core/report/report_workbook.h"
#include "core/settings/config_file.h"
#include "core/settings/messages.h"
#include "core/settings/translation.h"
#include "core/station/clock.h"
#include "core/store/texts.h"
#include "core/store/visit_file.h"
#include "core/workbooks/office_suite.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Written to `out` unchanged when --help is given. It names the exit codes run_report_command
// returns, so a new option or code belongs here as well.
const char kHelp[] =
    "Użycie: waga report --from RRRR-MM-DD --to RRRR-MM-DD [opcje]\n"
    "Raport ważeń zakończonych w zakresie dat ważenia końcowego, taki jak plik\n"
    "tekstowy zapisywany w oknie raportu.\n"
    "\n"
    "  --from RRRR-MM-DD        pierwszy dzień zakresu\n"
    "  --to RRRR-MM-DD          ostatni dzień zakresu\n"
    "  --client TEKST           tylko kontrahenci zawierający tekst\n"
    "  --material TEKST         tylko materiały zawierające tekst\n"
    "  --registration TEKST     tylko numery rejestracyjne zawierające tekst\n"
    "  --driver TEKST           tylko kierowcy zawierający tekst\n"
    "  --kind all|loading|unloading\n"
    "                           wszystkie, wydania (załadunki) albo przyjęcia (rozładunki)\n"
    "  --entries                ważenia pośrednie zamiast ich podsumowań\n"
    "  --visits                 przejazdy stanowiska bezobsługowego rozpoczęte w zakresie,\n"
    "                           każdy z ważeniem, do którego doprowadził, albo bez niego\n"
    "  --format txt|csv|xlsx|xls\n"
    "                           txt: plik raportu (Windows-1250, CR LF, domyślnie);\n"
    "                           csv: UTF-8, wiersz nagłówka, kropka dziesiętna, bez sumy;\n"
    "                           xlsx, xls: skoroszyt jak z okna raportu (wymaga --output;\n"
    "                           xls zapisuje LibreOffice)\n"
    "  --output PLIK            zapis do pliku zamiast na standardowe wyjście\n"
    "  --data FOLDER            folder danych (domyślnie dane/ katalogu bieżącego)\n"
    "  --help                   ta pomoc\n"
    "\n"
    "Kod wyjścia: 0 gotowe, 1 błąd odczytu danych lub zapisu, 2 błędne argumenty.\n";

// The parsed command line. For txt both csv and workbook stay false. workbook_format is read only
// when workbook is set.
struct Command
{
    ReportFilter filter;
    bool csv = false;
    bool workbook = false;
    WorkbookFormat workbook_format = WorkbookFormat::Xlsx;
    QString output;
    QString data_dir;
    bool help = false;
    bool visits = false;
};

// Options that take a value, and the flags.
const QStringList kValued = {"--from",   "--to",   "--client", "--material", "--registration",
                             "--driver", "--kind", "--format", "--output",   "--data"};
// Both lists go to read_command_options. The handler in parse_arguments has a branch for each name
// in them, with --data taken by its last, unnamed branch.
const QStringList kFlags = {"--entries", "--help", "--visits"};

// The pattern demands exactly four, two and two digits, so "2024-1-5" or " 2024-01-05" fail before
// parsing. isValid then rejects a day that does not exist, such as 2024-02-30, and the result is
// false.
bool parse_date(const QString &text, QDate *date)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return false;
    *date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date->isValid();
}

// Fills `c` from the options, then checks what needs all of them together: --help, the workbook's
// --output and both dates. On false, `error` holds the one line to print. The order of the dates
// is not checked here, since its message comes from the station's translated table.
bool parse_arguments(const QStringList &arguments, Command *c, QString *error)
{
    // Held apart from the filter, whose range is set only once both dates were given and parsed.
    QDate from, to;
    bool have_from = false, have_to = false;
    // Called for each option read; returning false with `why` set reports that option's fault.
    // Every branch assigns, so an option met twice keeps its last value.
    const auto take = [&](const CommandOption &o, QString *why) {
        const QString &name = o.name;
        const QString &value = o.value;
        if (name == QLatin1String("--help")) {
            c->help = true;
        } else if (name == QLatin1String("--entries")) {
            c->filter.entries = true;
        } else if (name == QLatin1String("--visits")) {
            c->visits = true;
        } else if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
            // One branch serves both dates: the reference picks the variable to fill, and the
            // matching flag is set only after the text parsed.
            QDate &date = name == QLatin1String("--from") ? from : to;
            if (!parse_date(value, &date)) {
                *why = QString::fromUtf8("błędna data %1 „%2” (oczekiwano RRRR-MM-DD)")
                           .arg(name, value);
                return false;
            }
            (name == QLatin1String("--from") ? have_from : have_to) = true;
        } else if (name == QLatin1String("--client")) {
            c->filter.client = value;
        } else if (name == QLatin1String("--material")) {
            c->filter.material = value;
        } else if (name == QLatin1String("--registration")) {
            c->filter.registration = value;
        } else if (name == QLatin1String("--driver")) {
            c->filter.driver = value;
        } else if (name == QLatin1String("--kind")) {
            static const QStringList kinds = {"all", "loading", "unloading"};
            // The position in this list is the WeighingKind value: "loading" is index 1,
            // WeighingKind::Loading.
            const qsizetype kind = kinds.indexOf(value);
            if (kind < 0) {
                *why = QString::fromUtf8("błędny rodzaj ważeń „%1” (all, loading, unloading)")
                           .arg(value);
                return false;
            }
            c->filter.kind = WeighingKind(kind);
        } else if (name == QLatin1String("--format")) {
            static const QStringList formats = {"txt", "csv", "xlsx", "xls"};
            if (!formats.contains(value)) {
                *why = QString::fromUtf8("błędny format „%1” (txt, csv, xlsx, xls)").arg(value);
                return false;
            }
            // "txt" leaves both flags false, "csv" sets csv, and "xlsx" and "xls" set workbook,
            // with Xls chosen only for "xls".
            c->csv = value == QLatin1String("csv");
            c->workbook = value.startsWith(QLatin1String("xls"));
            c->workbook_format =
                value == QLatin1String("xls") ? WorkbookFormat::Xls : WorkbookFormat::Xlsx;
        } else if (name == QLatin1String("--output")) {
            c->output = value;
        } else {
            // The one name of the two lists not matched above, --data.
            c->data_dir = value;
        }
        return true;
    };
    if (!read_command_options(arguments, kFlags, kValued, take, error))
        return false;
    // --help ends the checks here, so `waga report --help` works without dates.
    if (c->help)
        return true;
    // A workbook is never written to `out`, so it needs a file.
    if (c->workbook && c->output.isEmpty()) {
        *error = QString::fromUtf8("skoroszyt zapisuje się tylko do pliku: podaj --output");
        return false;
    }
    if (!have_from || !have_to) {
        *error = QString::fromUtf8("podaj zakres dat: --from RRRR-MM-DD --to RRRR-MM-DD");
        return false;
    }
    c->filter.from = from;
    c->filter.to = to;
    // Brings the texts to the form the window's fields hold, so the same filter matches the same
    // weighings as in the window.
    normalise_filter_texts(&c->filter);
    return true;
}

// Replaces CR and LF with spaces, so every failure stays one line on `err`. save_report_file's
// messages, for one, join their parts with CR.
void say(QIODevice &err, const QString &text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    err.write(QStringLiteral("waga report: %1\n").arg(line).toUtf8());
}

// The visits as lines of text (UTF-8): a truck that crossed without a
// weighing stands out by its last column.
QByteArray visits_text(const QList<Visit> &visits, const QDate &from, const QDate &to)
{
    QString text = QString::fromUtf8("Przejazdy %1 – %2\n")
                       .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    int without = 0;
    // Each visit becomes one tab-separated line. It holds the time range, with the end's text cut
    // to what follows its first ", ", then the station, the plates and the seen values or "-", and
    // max_kg rounded to whole kilograms. The last column is the document or the missing-weighing
    // mark. A visit with an empty document is counted in `without` for the closing line.
    for (const Visit &v : visits) {
        if (v.document.isEmpty())
            ++without;
        text +=
            QStringList{datetime_text(v.start) + QString::fromUtf8(" – ") +
                            datetime_text(v.end).section(QStringLiteral(", "), 1),
                        v.station,
                        v.plates.isEmpty() ? QStringLiteral("-")
                                           : v.plates.join(QStringLiteral(", ")),
                        v.seen.isEmpty() ? QStringLiteral("-") : v.seen.join(QStringLiteral(", ")),
                        QString::number(qRound64(v.max_kg)) + QStringLiteral(" kg"),
                        v.document.isEmpty() ? QString::fromUtf8("BRAK WAŻENIA")
                                             : QString::fromUtf8("ważenie ") + v.document}
                .join(QLatin1Char('\t')) +
            QLatin1Char('\n');
    }
    text += QString::fromUtf8("Przejazdów: %1, bez ważenia: %2\n").arg(visits.size()).arg(without);
    // Always UTF-8: the visits path does not read --format.
    return text.toUtf8();
}

} // namespace

// Returns one of the three exit codes. The steps run in order: arguments, help, data folder and
// messages, date order, configuration, then the report. A usage error therefore never touches the
// data, and the date message comes in the station's language. `working_directory` resolves
// --output and is handed to DataFolder::for_command, so the run does not read the process's
// current folder.
int run_report_command(const QStringList &arguments, const QString &working_directory,
                       const Clock &clock, QIODevice &out, QIODevice &err)
{
    Command c;
    QString error;
    if (!parse_arguments(arguments, &c, &error)) {
        say(err, error);
        return kReportBadUsage;
    }
    if (c.help) {
        out.write(kHelp);
        return kReportDone;
    }
    const DataFolder data = DataFolder::for_command(working_directory, c.data_dir);
    // The report speaks the station's language, as its window does.
    MessageTable messages;
    translate_messages(messages, data);
    // Until now the dates were checked only for presence and form. An end before the start is
    // refused here, e.g. --from 2024-03-10 --to 2024-03-01.
    if (!report_dates_in_order(c.filter)) {
        say(err, messages.text("M_FREPORT_DATE_BEG_MUST_BE_EARLIER"));
        return kReportBadUsage;
    }
    // The mass cells have the decimals the station is set to.
    Settings settings;
    // A configuration that cannot be loaded fails the run with exit 1, on either path.
    if (const Result config = config_load(settings, data.konfig(), {}); !config.ok()) {
        say(err, config.error.text());
        return kReportFailed;
    }

    // Reads the visit file for the date range and returns before any weighing report is made. The
    // text filters, --kind and --format have no effect on this path.
    if (c.visits) {
        QList<Visit> visits;
        if (const Result read = read_visits(data.przejazdy(), c.filter.from, c.filter.to, &visits);
            !read.ok()) {
            say(err, read.error.text());
            return kReportFailed;
        }
        const QByteArray bytes = visits_text(visits, c.filter.from, c.filter.to);
        if (!c.output.isEmpty()) {
            // A relative name counts from `working_directory`. save_report_file refuses a target
            // inside the data folder.
            const QString path = QDir(working_directory).absoluteFilePath(c.output);
            if (const Result saved = save_report_file(data, path, bytes); !saved.ok()) {
                say(err, saved.error.text());
                return kReportFailed;
            }
            return kReportDone;
        }
        // A write to `out` that falls short gives kReportFailed.
        return out.write(bytes) == bytes.size() ? kReportDone : kReportFailed;
    }

    Report report;
    if (const Result generated =
            generate_report(data, c.filter, settings.Ilosc_miejsc_dziesietnych, &report);
        !generated.ok()) {
        say(err, generated.error.text());
        return kReportFailed;
    }
    // The captions start from the messages table and are then passed through the data folder's
    // interface texts.
    ReportWords words(messages);
    translate_report_words(InterfaceTexts::read(data), &words);
    if (c.workbook) {
        const QString path = QDir(working_directory).absoluteFilePath(c.output);
        // The workbook is saved by save_report_workbook, not save_report_file, so the data folder
        // check is made here, before anything is written.
        if (const Result refused = refuse_data_folder_target(data, path); !refused.ok()) {
            say(err, refused.error.text());
            return kReportFailed;
        }
        // The suite starts only for an .xls, and ends with the command.
        std::unique_ptr<OfficeSuite> office;
        // Only a call of this lambda creates the suite. `office` is captured by reference, so the
        // suite outlives convert and is destroyed when run_report_command returns.
        const auto to_xls = [&office](const QString &source, const QString &target) {
            office = std::make_unique<OfficeSuite>();
            return office->convert(source, target);
        };
        if (const Result saved =
                save_report_workbook(path, c.workbook_format, report, words, to_xls);
            !saved.ok()) {
            say(err, saved.error.text());
            return kReportFailed;
        }
        return kReportDone;
    }
    const QByteArray bytes =
        c.csv ? report_csv(report, words) : report_file_bytes(report, words, clock.now());
    if (!c.output.isEmpty()) {
        const QString path = QDir(working_directory).absoluteFilePath(c.output);
        if (const Result saved = save_report_file(data, path, bytes); !saved.ok()) {
            say(err, saved.error.text());
            return kReportFailed;
        }
        return kReportDone;
    }
    // A short write is reported on `err` with the device's error string.
    if (out.write(bytes) != bytes.size()) {
        say(err, QString::fromUtf8("nie można zapisać raportu na standardowe wyjście: %1")
                     .arg(out.errorString()));
        return kReportFailed;
    }
    return kReportDone;
}

// Wraps the process's stdout and stderr in QFile and runs against the current directory and the
// system clock. If the report succeeded but stdout cannot be flushed, the code becomes
// kReportFailed; any other code is kept.
int report_command_main(const QStringList &arguments)
{
    QFile out;
    QFile err;
    // Without both streams open there is nowhere to write a message, so the run is not attempted.
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return kReportFailed;
    const int code = run_report_command(arguments, QDir::currentPath(), system_clock(), out, err);
    if (!out.flush() && code == kReportDone)
        return kReportFailed;
    return code;
}
