/*
 * Editor for a report template: its name, description, two headers, and the clients and materials
 * it takes, chosen in two checkable lists. add_template and edit_template preset the fields and
 * then call run_editor. run_editor clears the choice and fills both lists in full. When editing,
 * it checks the stored keys that are still present, then runs the dialog modally. The chosen keys
 * live in clients_ and materials_, outside the models, so searches that rebuild the lists keep
 * them. OK must pass confirmable and then store, which saves the template and keeps the stored
 * name; only then does the dialog close.
 */
#include "gui/reports/ReportTemplateDialog.h"

#include "ui_ReportTemplateDialog.h"

#include "core/masterdata/master_lists.h"
#include "core/operations/queries.h"
#include "core/report/report_templates.h"
#include "core/station/station.h"
#include "core/store/fields.h"
#include "core/store/texts.h"
#include "gui/app/Dialogs.h"
#include "gui/reports/CheckListModel.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace {

// A search starts at this many characters; fewer list everything.
constexpr int kSearchFrom = 3;

QString no_client_text()
{
    return QStringLiteral("Błąd! Szablon nie zawiera żadnego kontrahenta.");
}

QString no_material_text()
{
    return QStringLiteral("Błąd! Szablon nie zawiera żadnego materiału.");
}

// Characters a template name may not contain; confirmable refuses any name holding one of them.
const QString kSpecialCharacters = QStringLiteral("\\?%><*&!'\"");

// Search texts are capitals, whatever is typed. True when the text was
// changed, which announces itself again.
bool set_upper(QLineEdit *edit, const QString &text)
{
    // When the text changes here, setText fires textChanged again with the capitals, and that
    // second call is the one that searches. Returning true makes the first call skip the search.
    const QString upper = polish_upper(text);
    if (upper == text)
        return false;
    const int caret = edit->cursorPosition();
    edit->setText(upper);
    // setText moves the caret to the end, so it is put back where the typing left it.
    edit->setCursorPosition(caret);
    return true;
}

} // namespace

ReportTemplateDialog::ReportTemplateDialog(Station &station, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportTemplateDialog>()), station_(station),
      dialogs_(dialogs)
{
    ui->setupUi(this);
    client_model_ = new CheckListModel(
        {QStringLiteral("Skrót"), QStringLiteral("Nazwa kontrahenta")}, &clients_, this);
    material_model_ = new CheckListModel({QStringLiteral("Kod"), QStringLiteral("Nazwa materiału")},
                                         &materials_, this);

    // Both sides get the same view setup; parts maps a side to its search field, note label, view
    // and model.
    for (Side side : {Side::Clients, Side::Materials}) {
        const Parts p = parts(side);
        QTableView *view = p.view;
        view->setModel(p.model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setWordWrap(false);
        view->setShowGrid(false);
        // Rows of one height: thousands of clients scroll without the view
        // measuring a row.
        QHeaderView *rows = view->verticalHeader();
        rows->hide();
        rows->setSectionResizeMode(QHeaderView::Fixed);
        rows->setDefaultSectionSize(view->fontMetrics().height() + 4);
        view->horizontalHeader()->setStretchLastSection(true);
        view->setColumnWidth(0, 110);
        // The filter turns Space on the views into a check toggle and Enter in the line edits into
        // a move to the next field; see eventFilter.
        view->installEventFilter(this);
        connect(p.model, &CheckListModel::chosen_changed, this, &ReportTemplateDialog::show_counts);
        connect(p.search, &QLineEdit::textChanged, this, [this, side](const QString &text) {
            if (!set_upper(parts(side).search, text))
                search_edited(side);
        });
        p.search->installEventFilter(this);
    }
    // The text fields are filtered too, so Enter moves between them instead of pressing OK.
    for (QLineEdit *edit : {ui->Ename, ui->Eheader1, ui->Eheader2, ui->Edesc})
        edit->installEventFilter(this);
    connect(ui->BBok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BBcancel, &QPushButton::clicked, this, &QDialog::reject);
}

ReportTemplateDialog::~ReportTemplateDialog() = default;

ReportTemplateDialog::Parts ReportTemplateDialog::parts(Side side)
{
    if (side == Side::Clients)
        return {ui->Esearch_cli, ui->Lsearch_cli_enable, ui->LVclient, client_model_};
    return {ui->Esearch_mat, ui->Lsearch_mat_enable, ui->LVmaterial, material_model_};
}

bool ReportTemplateDialog::add_template()
{
    editing_ = false;
    for (QLineEdit *edit : {ui->Ename, ui->Eheader1, ui->Eheader2, ui->Edesc})
        edit->clear();
    ui->Ename->setEnabled(true);
    return run_editor();
}

bool ReportTemplateDialog::edit_template(const QString &name, const QString &description)
{
    editing_ = true;
    ui->Ename->setText(name);
    ui->Ename->setEnabled(false);
    ui->Edesc->setText(description);
    ui->Eheader1->clear();
    ui->Eheader2->clear();
    return run_editor();
}

bool ReportTemplateDialog::run_editor()
{
    clients_.clear();
    materials_.clear();
    // quiet_search_ stops the clearing of the search fields from refilling the lists, since fill
    // does that right after.
    quiet_search_ = true;
    ui->Esearch_cli->clear();
    ui->Esearch_mat->clear();
    quiet_search_ = false;
    ui->Lsearch_cli_enable->hide();
    ui->Lsearch_mat_enable->hide();

    // An unreadable file ends the opening; a missing one leaves its list
    // empty after the warning.
    if (!fill(Side::Materials, {}, true) || !fill(Side::Clients, {}, true))
        return false;

    if (editing_) {
        ReportTemplate stored;
        const Result read = read_report_template(station_.data, ui->Ename->text(), &stored);
        // A missing template file only warns. The editor opens with the name and description it
        // was given and nothing checked.
        if (read.status == Result::Missing) {
            dialogs_.warning(this, report_template_texts::no_file());
        } else if (read.failed()) {
            dialogs_.error(this, station_.messages.text(read.error));
            return false;
        } else {
            // Only a fully ok read replaces the description and headers; the stored keys below are
            // matched in either case.
            if (read.ok()) {
                ui->Edesc->setText(stored.description);
                ui->Eheader1->setText(stored.header1);
                ui->Eheader2->setText(stored.header2);
            }
            // Only what the lists still hold is chosen: a material or
            // client removed since drops out of the template here.
            QSet<QString> codes;
            for (const CheckListModel::Row &r : material_model_->rows())
                codes.insert(r.key);
            for (const QString &code : stored.material_codes) {
                if (codes.contains(code))
                    materials_.insert(code);
            }
            QSet<QString> shortnames;
            for (const CheckListModel::Row &r : client_model_->rows())
                shortnames.insert(r.key);
            for (const QString &shortname : stored.client_shortnames) {
                if (shortnames.contains(shortname))
                    clients_.insert(shortname);
            }
        }
    }
    // The sets were changed without going through the models, so the views are told to reread the
    // checks.
    client_model_->refresh_checks();
    material_model_->refresh_checks();
    show_counts();
    (editing_ ? ui->Edesc : ui->Ename)->setFocus();
    // Cleared so a cancelled editor leaves no name behind; store sets it again after a successful
    // save.
    stored_name_.clear();
    return exec() == QDialog::Accepted;
}

bool ReportTemplateDialog::fill(Side side, const QString &filter, bool warn_missing)
{
    const Parts p = parts(side);
    QList<CheckListModel::Row> rows;
    Result read;
    if (side == Side::Clients) {
        QList<ClientRow> clients;
        read = client_rows(station_, filter, &clients);
        rows.reserve(clients.size());
        for (const ClientRow &c : clients)
            rows.append({c.client.shortname, c.client.name});
    } else {
        QList<MaterialRow> materials;
        read = material_rows(station_, filter, &materials);
        // Materials are ordered by list_sort_key of their code with a stable sort, so equal keys
        // keep their read order. Client rows keep the order client_rows gives.
        QList<std::pair<QByteArray, CheckListModel::Row>> keyed;
        keyed.reserve(materials.size());
        for (const MaterialRow &m : materials)
            keyed.append({list_sort_key(m.material.code), {m.material.code, m.material.name}});
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        rows.reserve(keyed.size());
        for (const auto &k : keyed)
            rows.append(k.second);
    }
    // The rows are shown even when the read failed or the file is missing; the result is judged
    // afterwards.
    p.model->set_rows(rows);
    if (!rows.isEmpty())
        p.view->selectRow(0);
    if (read.status == Result::Missing) {
        if (warn_missing)
            dialogs_.warning(this, side == Side::Clients
                                       ? QStringLiteral("Nie znaleziono pliku z kontrahentami!")
                                       : QStringLiteral("Nie znaleziono pliku z materiałami!"));
        // A missing file is not a failure, and the editor goes on with an empty list. Searches
        // pass warn_missing as false, so typing does not repeat the warning.
        return true;
    }
    if (read.failed()) {
        dialogs_.error(this, station_.messages.text(read.error));
        return false;
    }
    return true;
}

void ReportTemplateDialog::search_edited(Side side)
{
    if (quiet_search_)
        return;
    const Parts p = parts(side);
    const QString text = p.search->text();
    // Typing "A" and then "AB" still lists everything, and "ABC" filters and shows the note. Going
    // back under three characters refills the full list once, while the note is still shown.
    if (text.size() >= kSearchFrom) {
        fill(side, text, false);
        p.note->show();
    } else if (!p.note->isHidden()) {
        fill(side, {}, false);
        p.note->hide();
    }
}

void ReportTemplateDialog::show_counts()
{
    // The counts are the sizes of the chosen sets, so checks hidden by a search are counted too.
    ui->Lcount_lvclient->setText(QString::number(clients_.size()));
    ui->Lcount_lvmaterial->setText(QString::number(materials_.size()));
}

void ReportTemplateDialog::list_all()
{
    // Clears both searches without the refill each clear would start, then lists both sides in
    // full with no warning for a missing file.
    quiet_search_ = true;
    ui->Esearch_cli->clear();
    ui->Esearch_mat->clear();
    quiet_search_ = false;
    ui->Lsearch_cli_enable->hide();
    ui->Lsearch_mat_enable->hide();
    fill(Side::Clients, {}, false);
    fill(Side::Materials, {}, false);
}

void ReportTemplateDialog::point_at_keyless(Side side)
{
    auto find = [&] {
        const QList<CheckListModel::Row> &rows = parts(side).model->rows();
        for (int r = 0; r < rows.size(); ++r) {
            if (rows[r].key.isEmpty())
                return r;
        }
        return -1;
    };
    int row = find();
    // A search may hide the keyless row, so the lists are shown in full and searched again.
    if (row < 0) {
        list_all();
        row = find();
    }
    QTableView *view = parts(side).view;
    // When even the full list has no keyless row, only the focus moves to the view.
    if (row >= 0) {
        view->selectRow(row);
        view->scrollTo(view->model()->index(row, 0));
    }
    view->setFocus();
}

bool ReportTemplateDialog::confirmable()
{
    const QString name = ui->Ename->text();
    // A name made only of spaces counts as empty: "   " is refused while " A " passes.
    if (QString(name).remove(QLatin1Char(' ')).isEmpty()) {
        dialogs_.error(this, QStringLiteral("Błąd! Nazwa szablonu nie może być pusta."));
        ui->Ename->setFocus();
        return false;
    }
    if (std::any_of(name.cbegin(), name.cend(),
                    [](QChar c) { return kSpecialCharacters.contains(c); })) {
        dialogs_.error(this, QStringLiteral("Błąd! Nazwa szablonu nie może zawiera znaków "
                                            "specjalnych."));
        ui->Ename->setFocus();
        return false;
    }
    // An empty key in the set comes from a checked row without a shortname, and such a row cannot
    // go into a template.
    if (clients_.contains(QString())) {
        point_at_keyless(Side::Clients);
        dialogs_.error(this, QStringLiteral("Błąd! Nie można zaznaczyć kontrahenta nie "
                                            "posiadającego skrótu.\rOdznacz kontrahenta i "
                                            "wprowadź mu kod w bazie kontrahentów."));
        return false;
    }
    if (materials_.contains(QString())) {
        point_at_keyless(Side::Materials);
        dialogs_.error(this, QStringLiteral("Błąd! Nie można zaznaczyć materiału nie "
                                            "posiadającego kodu.\rOdznacz materiał i wprowadź "
                                            "mu kod w bazie materiałów."));
        return false;
    }
    // Emptiness is checked after the keyless rows, so the operator is pointed at a bad row first.
    if (clients_.isEmpty()) {
        dialogs_.error(this, no_client_text());
        return false;
    }
    if (materials_.isEmpty()) {
        dialogs_.error(this, no_material_text());
        return false;
    }
    return true;
}

bool ReportTemplateDialog::store()
{
    // Every chosen row is in the full lists, in their order, which is the
    // order the template's lines take.
    list_all();
    ReportTemplate t;
    t.name = ui->Ename->text();
    t.description = ui->Edesc->text();
    t.header1 = ui->Eheader1->text();
    t.header2 = ui->Eheader2->text();
    QStringList material_names;
    // Keys are matched against the full rows, so a chosen key that has left the file since the
    // editor opened is not stored.
    for (const CheckListModel::Row &r : material_model_->rows()) {
        if (materials_.contains(r.key)) {
            t.material_codes << r.key;
            material_names << r.name;
        }
    }
    QStringList client_names;
    for (const CheckListModel::Row &r : client_model_->rows()) {
        if (clients_.contains(r.key)) {
            t.client_shortnames << r.key;
            client_names << r.name;
        }
    }
    // A file emptied by another station since the editor opened would store
    // a template that takes nothing.
    if (t.client_shortnames.isEmpty()) {
        dialogs_.error(this, no_client_text());
        return false;
    }
    if (t.material_codes.isEmpty()) {
        dialogs_.error(this, no_material_text());
        return false;
    }
    // The names go along with the codes and shortnames, in the same order.
    const Result saved = save_report_template(station_.data, t, material_names, client_names);
    if (!saved.ok()) {
        dialogs_.error(this, station_.messages.text(saved.error));
        return false;
    }
    // The name as the file holds it, which is what the list will show.
    stored_name_ = clean_field(t.name);
    return true;
}

void ReportTemplateDialog::accept()
{
    // A failed write keeps the editor open, so what was chosen is not lost
    // and OK can be tried again.
    if (confirmable() && store())
        QDialog::accept();
}

bool ReportTemplateDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // In either list, Space toggles the selected row's check. The key is consumed even when no
        // row is selected, so the view never handles Space itself.
        if (watched == ui->LVclient || watched == ui->LVmaterial) {
            if (key == Qt::Key_Space) {
                auto *view = static_cast<QTableView *>(watched);
                const QModelIndexList selected = view->selectionModel()->selectedRows();
                // toggle goes through set_checked, so rows of the same key and the counts follow.
                if (!selected.isEmpty())
                    static_cast<CheckListModel *>(view->model())->toggle(selected.first().row());
                return true;
            }
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter goes on to the next field and never confirms the editor.
            focusNextChild();
            return true;
        }
    }
    // Every other event, and any other key on the lists, goes on to the usual handling.
    return QDialog::eventFilter(watched, event);
}
