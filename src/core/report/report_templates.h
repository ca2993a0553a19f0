#pragma once

#include "core/report/report_template.h"
#include "core/store/data_folder.h"
#include "core/store/result.h"

#include <QList>
#include <QString>
#include <QStringList>

// szablon.txt: the report templates, each kept as lines that stand together
// (tag, template name, ...):
//   "@szablon"    name, description, header line 1, header line 2
//   "@materiał"   name, material code, material name, ""     (ends with TAB)
//   "@kontrahent" name, client short name, client name, ""   (ends with TAB)
// Lines with any other tag are left where they are and otherwise ignored.
// The names stored beside codes and short names are only for a reader of the
// file; the codes and short names are what a template means.

QString report_template_tag();
QString report_template_material_tag();
QString report_template_client_tag();

// The templates as the list shows them: name and description of every
// "@szablon" line, sorted by name in the order of every list. Missing when
// the file does not exist.
Result read_report_template_list(const DataFolder &data, QList<ReportTemplate> *templates);

// One template as stored: the description and header lines of its "@szablon"
// line (all empty when there is none), its client short names and material
// codes in the file's order. Missing without the file; Gone when the file
// holds no "@szablon" line of that name (the lists may still hold what stray
// lines of that name give).
Result read_report_template(const DataFolder &data, const QString &name, ReportTemplate *found);

// The lines a template is stored as. `material_names` and `client_names`
// stand beside the codes and short names of `t` (missing names are empty).
QStringList report_template_lines(const ReportTemplate &t, const QStringList &material_names,
                                  const QStringList &client_names);

// Stores a template under its name: every line of another name is kept in
// its order and the template's lines follow at the end, so a template of
// the same name is replaced. A missing file is created. Under the
// data-folder lock, so a template another station stores meanwhile is kept.
// A failure leaves the file as it was: "Błąd zapisu do pliku! ..." when the
// new content cannot be written, "Błąd zapisu do pliku (3)! ..." when it
// cannot take the file's place.
Result save_report_template(const DataFolder &data, const ReportTemplate &t,
                            const QStringList &material_names, const QStringList &client_names);

// Removes every line of that name. Missing without the file; Gone (nothing
// written) when no line has that name.
Result delete_report_template(const DataFolder &data, const QString &name);

// The texts the template page and editor show.
namespace report_template_texts {
QString no_file();         // the file is missing when the list or a template is read
QString file_vanished();   // the file is missing when a template is deleted
QString not_selected();    // no template chosen for an edit, delete or report
QString saved_not_found(); // the template just saved is not in the list
QString confirm_delete(const QString &name);
} // namespace report_template_texts
