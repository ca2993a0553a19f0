#include "core/report/report_templates.h"

#include "core/operations/operations.h"

#include "core/store/codepage.h"
#include "core/store/fields.h"
#include "core/store/text_file.h"
#include "core/store/texts.h"

#include <algorithm>

namespace {

// The steps the two write failures of a template change carry, so that the
// operator sees which of them it was.
constexpr WriteSteps kTemplateSteps{0, 3};

QString name_of(QByteArrayView raw)
{
    return field(cp1250_decode(raw.data(), raw.size()), 2);
}

// Rewrites szablon.txt under the data-folder lock: the file is read only
// once the lock is held, so whatever another station stored before it is
// part of what is written back. Lines of `name` are dropped and `added`
// follows the rest. A deletion (`added` empty) of a missing file is Missing,
// and one that drops nothing is Gone and writes nothing; a save creates the
// file. `affected`: the lines dropped. The file is replaced whole in one
// step, so the lock alone keeps it whole (no journalled operation ever
// holds szablon.txt, so none left unfinished needs undoing first).
Result rewrite_templates(const DataFolder &data, const QString &what, const QString &name,
                         const QStringList &added)
{
    const bool deleting = added.isEmpty();
    const QString path = data.szablon();
    return run_data_operation(data.dir, what, DataChange::OneFile, [&] {
        QList<QByteArray> lines;
        const Result read = read_raw_lines(path, &lines);
        if (read.status == Result::Missing && deleting)
            return read;
        if (read.failed())
            return read;

        QByteArray out;
        int dropped = 0;
        for (const QByteArray &line : lines) {
            if (name_of(line) == name) {
                ++dropped;
                continue;
            }
            out += line;
            out += "\r\n";
        }
        if (deleting && dropped == 0)
            return Result::gone();
        out += encode_lines(added);
        Result written = write_file_bytes(path, out, kTemplateSteps);
        if (written.ok())
            written.affected = dropped;
        return written;
    });
}

} // namespace

QString report_template_tag()
{
    return QStringLiteral("@szablon");
}

QString report_template_material_tag()
{
    return QString::fromUtf8("@materiał");
}

QString report_template_client_tag()
{
    return QStringLiteral("@kontrahent");
}

Result read_report_template_list(const DataFolder &data, QList<ReportTemplate> *templates)
{
    templates->clear();
    QStringList lines;
    Result read = read_lines(data.szablon(), &lines);
    if (!read.ok())
        return read;
    QList<ReportTemplate> found;
    for (const QString &line : lines) {
        const QStringList f = split_fields(line);
        if (f.value(0) != report_template_tag())
            continue;
        ReportTemplate t;
        t.name = f.value(1);
        t.description = f.value(2);
        t.header1 = f.value(3);
        t.header2 = f.value(4);
        found.append(t);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const ReportTemplate &a, const ReportTemplate &b) {
                         return list_text_compare(a.name, b.name) < 0;
                     });
    *templates = found;
    return Result::done(int(templates->size()));
}

Result read_report_template(const DataFolder &data, const QString &name, ReportTemplate *found)
{
    *found = ReportTemplate{};
    found->name = name;
    QStringList lines;
    Result read = read_lines(data.szablon(), &lines);
    if (!read.ok())
        return read;
    bool described = false;
    for (const QString &line : lines) {
        const QStringList f = split_fields(line);
        if (f.value(1) != name)
            continue;
        const QString &tag = f.value(0);
        if (tag == report_template_tag()) {
            // Two lines of one name can only come from an edit by hand; the
            // first one speaks, as the list shows it first.
            if (described)
                continue;
            described = true;
            found->description = f.value(2);
            found->header1 = f.value(3);
            found->header2 = f.value(4);
        } else if (tag == report_template_material_tag()) {
            found->material_codes.append(f.value(2));
        } else if (tag == report_template_client_tag()) {
            found->client_shortnames.append(f.value(2));
        }
    }
    return described ? Result::done() : Result::gone();
}

QStringList report_template_lines(const ReportTemplate &t, const QStringList &material_names,
                                  const QStringList &client_names)
{
    QStringList lines;
    lines << join_fields({report_template_tag(), t.name, t.description, t.header1, t.header2});
    for (qsizetype i = 0; i < t.material_codes.size(); ++i)
        lines << join_fields({report_template_material_tag(), t.name, t.material_codes[i],
                              material_names.value(i), QString()});
    for (qsizetype i = 0; i < t.client_shortnames.size(); ++i)
        lines << join_fields({report_template_client_tag(), t.name, t.client_shortnames[i],
                              client_names.value(i), QString()});
    return lines;
}

Result save_report_template(const DataFolder &data, const ReportTemplate &t,
                            const QStringList &material_names, const QStringList &client_names)
{
    // The name is compared with what the file will hold, so it is cleaned
    // as the line will be.
    ReportTemplate stored = t;
    stored.name = clean_field(t.name);
    return rewrite_templates(data, QStringLiteral("zapis szablonu raportu"), stored.name,
                             report_template_lines(stored, material_names, client_names));
}

Result delete_report_template(const DataFolder &data, const QString &name)
{
    return rewrite_templates(data, QStringLiteral("usunięcie szablonu raportu"), name, {});
}

namespace report_template_texts {

QString no_file()
{
    return QStringLiteral("Nie znaleziono pliku z szablonami!");
}

QString file_vanished()
{
    return QStringLiteral("Plik z szablonami nie istnieje !?!?!? Błąd systemu lub uszkodzony "
                          "dysk?!?!?");
}

QString not_selected()
{
    return QStringLiteral("Nie wskazano szablonu!");
}

QString saved_not_found()
{
    return QStringLiteral("Błąd!? Brak szablonu.");
}

QString confirm_delete(const QString &name)
{
    return QStringLiteral("Czy napewno usunąć szablon raportu: ") + name + QStringLiteral(" ?");
}

} // namespace report_template_texts
