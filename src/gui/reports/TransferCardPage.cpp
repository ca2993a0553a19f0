/*
 * Lets the operator pick a month and a set of clients, then writes a transfer card batch for them
 * through a CardBatchRun. activate sets the year and month spinners and calls period_changed.
 * period_changed clears the chosen codes and the search, then reload reads the month's clients
 * into clients_ and rebuild fills the tree from them, filtered by the search text. chosen_ holds
 * client codes apart from the tree, so a check survives a search that hides its row; item_changed
 * and check_all keep it in step with the check boxes. generate reads the month again before it
 * builds the batch.
 */
#include "gui/reports/TransferCardPage.h"

#include "ui_TransferCardPage.h"

#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/wastecards/card_numbering.h"
#include "core/wastecards/waste_card_batch.h"
#include "gui/app/Dialogs.h"
#include "gui/reports/CardBatchRun.h"

#include <QHeaderView>

namespace {

// Column indices of the client list; only the Code column gets a check box, so chosen_ is keyed by
// the code text.
enum Column
{
    Code = 0,
    Shortname = 1,
    Name = 2
};

// Shorter texts would match nearly every client.
constexpr int kSearchFrom = 3;

} // namespace

TransferCardPage::TransferCardPage(Station &station, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TransferCardPage>()), station_(station),
      dialogs_(dialogs)
{
    ui->setupUi(this);
    run_ = new CardBatchRun(this, dialogs_, ui->PBreport4, ui->BBreport4_cancel);
    // The search indicator stays hidden until rebuild sees a search of at least kSearchFrom
    // characters.
    ui->Lreport4_search_on->hide();
    QTreeWidget *list = ui->LVreport4_client;
    list->header()->resizeSection(Code, 90);
    list->header()->resizeSection(Shortname, 140);
    // Without sorting, rows keep the order of clients_.
    list->setSortingEnabled(false);
    // rebuild and check_all block the list's signals, so only the operator's own check toggles
    // reach item_changed.
    connect(list, &QTreeWidget::itemChanged, this, &TransferCardPage::item_changed);
    // A change to either spinner goes through period_changed, which drops the chosen clients and
    // the search before it reads the new month.
    connect(ui->SEreport4_year, &QSpinBox::valueChanged, this, &TransferCardPage::period_changed);
    connect(ui->SEreport4_month, &QSpinBox::valueChanged, this, &TransferCardPage::period_changed);
    // Each keystroke relists from clients_ as already read; the month is not read again.
    connect(ui->Ereport4_search_cli, &QLineEdit::textChanged, this, &TransferCardPage::rebuild);
    connect(ui->SBreport4_check_all_client, &QToolButton::clicked, this,
            &TransferCardPage::check_all);
    connect(ui->SBreport4_set_num, &QToolButton::clicked, this, &TransferCardPage::set_next_number);
    connect(ui->BBreport4_generate, &QPushButton::clicked, this, &TransferCardPage::generate);
    ui->BBreport4_generate->setAutoDefault(false);
    ui->BBreport4_cancel->setAutoDefault(false);
}

TransferCardPage::~TransferCardPage() = default;

void TransferCardPage::activate()
{
    // The date comes from the station's clock, not straight from the system.
    const QDate today = station_.clock->now().date();
    {
        // With both spinners blocked, setting them cannot call period_changed, so the month is
        // read once, by the explicit call below, and not up to twice.
        const QSignalBlocker year(ui->SEreport4_year);
        const QSignalBlocker month(ui->SEreport4_month);
        ui->SEreport4_year->setValue(today.year());
        ui->SEreport4_month->setValue(today.month());
    }
    period_changed();
}

void TransferCardPage::period_changed()
{
    chosen_.clear();
    {
        // Blocked so that clearing the search does not rebuild from the old clients_ before reload
        // has read the new month.
        const QSignalBlocker quiet(ui->Ereport4_search_cli);
        ui->Ereport4_search_cli->clear();
    }
    reload();
}

void TransferCardPage::reload()
{
    WasteMonth month;
    // On a failed read clients_ becomes empty, and so does the list.
    const Result read =
        read_waste_month(station_.data, station_.settings, ui->SEreport4_year->value(),
                         ui->SEreport4_month->value(), &month);
    // A month that cannot be read lists nobody rather than some.
    clients_ = read.failed() ? QList<CardClient>() : card_clients(month);
    // The list is rebuilt before any message box, so it already shows the new month while the
    // message is open.
    rebuild();
    // A failed read shows its error; otherwise a non-empty cut text for the month is shown as a
    // warning.
    if (read.failed())
        dialogs_.error(this, station_.messages.text(read.error));
    else if (const QString cut = waste_month_cut_text(station_.messages, month); !cut.isEmpty())
        dialogs_.warning(this, cut);
}

void TransferCardPage::rebuild()
{
    const QString search = ui->Ereport4_search_cli->text();
    // For example "ab" lists every client, while "abc" keeps only those that card_client_matches
    // accepts.
    const bool searching = search.size() >= kSearchFrom;
    ui->Lreport4_search_on->setVisible(searching);

    QTreeWidget *list = ui->LVreport4_client;
    {
        // Keeps the rows built here from reaching item_changed; chosen_ is only read in this loop.
        const QSignalBlocker quiet(list);
        list->clear();
        QList<QTreeWidgetItem *> items;
        for (const CardClient &client : std::as_const(clients_)) {
            if (searching && !card_client_matches(client, search))
                continue;
            auto *item =
                new QTreeWidgetItem(QStringList{client.code, client.shortname, client.name});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The check comes from chosen_, so a client that was checked, hidden by a search and
            // shown again stays checked.
            item->setCheckState(Code, chosen_.contains(client.code) ? Qt::Checked : Qt::Unchecked);
            items.append(item);
        }
        list->addTopLevelItems(items);
    }
    count_checked();
}

void TransferCardPage::item_changed(QTreeWidgetItem *item, int column)
{
    // Changes in other columns do not concern the check box.
    if (column != Code)
        return;
    if (item->checkState(Code) == Qt::Checked)
        chosen_.insert(item->text(Code));
    else
        chosen_.remove(item->text(Code));
    count_checked();
}

void TransferCardPage::check_all()
{
    QTreeWidget *list = ui->LVreport4_client;
    if (list->topLevelItemCount() == 0)
        return;
    // The first row decides. If it is unchecked, every listed row is checked; otherwise every
    // listed row is cleared. Example: A checked, B unchecked gives both unchecked. Chosen clients
    // hidden by the search stay in chosen_.
    const bool check = list->topLevelItem(0)->checkState(Code) != Qt::Checked;
    {
        // Blocked so item_changed does not run once per row; chosen_ is updated directly in the
        // loop instead.
        const QSignalBlocker quiet(list);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            item->setCheckState(Code, check ? Qt::Checked : Qt::Unchecked);
            if (check)
                chosen_.insert(item->text(Code));
            else
                chosen_.remove(item->text(Code));
        }
    }
    list->viewport()->update();
    count_checked();
}

void TransferCardPage::count_checked()
{
    // Counts checked rows in the tree, so the label shows the visible checked clients, not the
    // size of chosen_.
    ui->Lreport4_count->setText(QString::number(checked_rows(ui->LVreport4_client, Code)));
}

void TransferCardPage::generate()
{
    // A click while a batch is running does nothing.
    if (run_->running())
        return;
    // The card template is checked before the search or the list changes.
    if (const QString problem = card_template_problem(station_.data.waste_transfer_template());
        !problem.isEmpty()) {
        dialogs_.error(this, problem);
        return;
    }
    {
        // The search is cleared and the month read again, so the batch is taken from the full,
        // fresh client list. A chosen code whose client is no longer in the month is skipped by
        // the loop below.
        const QSignalBlocker quiet(ui->Ereport4_search_cli);
        ui->Ereport4_search_cli->clear();
    }
    reload();
    TransferCardBatch batch;
    batch.year = ui->SEreport4_year->value();
    batch.month = ui->SEreport4_month->value();
    batch.aggregated = ui->CBaggregated->isChecked();
    for (const CardClient &client : std::as_const(clients_)) {
        if (chosen_.contains(client.code))
            batch.clients.append(client);
    }
    // This is also the case when the month could not be read, because clients_ is then empty.
    if (batch.clients.isEmpty()) {
        dialogs_.error(this, QString::fromUtf8("Błąd! Nie zaznaczono żadnego kontrahenta."));
        return;
    }
    run_->run(
        station_.reports_dir(),
        [&](const QString &folder, const CardWriter &writer, const CardBatchEvents &events) {
            // The folder comes from run and is copied into the batch before the cards are written.
            batch.target_folder = folder;
            return write_transfer_cards(station_, batch, writer, events);
        },
        QString::fromUtf8("Karty przekazania odpadu zostały zapisane."));
}

void TransferCardPage::set_next_number()
{
    QTreeWidgetItem *item = ui->LVreport4_client->currentItem();
    // currentItem can be set while no row is selected, so both conditions are checked.
    if (!item || !item->isSelected()) {
        dialogs_.error(this, QStringLiteral("Nie wskazano kontrahenta!"));
        return;
    }
    const QString code = item->text(Code);
    const QString question =
        QString::fromUtf8("Wybrano zmianę numeru następnej karty dla kontrahenta o kodzie [") +
        code +
        QString::fromUtf8("].\r\rPowyższa operacja spowoduje usunięcie informacji o "
                          "numerach kart wygenerowanych w przeszłości,\rdla tego "
                          "kontrahenta, dla wskazanego miesiąca i następnych "
                          "miesięcy.\r\rOznacza to, że po tej operacji wygenerowane "
                          "karty dla tego kontrahenta\rmogą mieć inne numery, niż karty "
                          "wygenerowane dla niego w przeszłości za ten sam "
                          "miesiąc.\r\rCzy napewno kontynuować operację?");
    if (!dialogs_.confirm(this, question))
        return;
    const int year = ui->SEreport4_year->value();
    // If the read fails, the function returns here. Otherwise the prompt is prefilled with the
    // stored next number for this client and year.
    int next = 1;
    if (const Result read = client_next_card_number(station_.data, year, code, &next);
        read.failed()) {
        dialogs_.error(this, station_.messages.text(read.error));
        return;
    }
    Dialogs::Prompt prompt;
    prompt.caption = QStringLiteral("Zmiana numeru");
    prompt.description = QStringLiteral("Podaj numer następnej karty:");
    prompt.text = QString::number(next);
    if (!dialogs_.input(this, prompt)) {
        dialogs_.information(this,
                             QString::fromUtf8("Numer następnej karty nie został zmieniony."));
        return;
    }
    bool whole = false;
    // toInt with the flag accepts " 12 " once trimmed, but rejects "12a" and empty text.
    const int chosen = prompt.text.trimmed().toInt(&whole);
    if (!whole) {
        dialogs_.error(this, QString::fromUtf8("Błędna wartość!"));
        return;
    }
    // The month shown on the page is passed along with the year and code; any failure is shown as
    // a message.
    if (const Result set =
            set_next_card_number(station_.data, year, ui->SEreport4_month->value(), code, chosen);
        !set.ok())
        dialogs_.error(this, station_.messages.text(set.error));
}
