/*
 * Shows and stores one weighing document, in a mode that is a new initial or single weighing, the
 * final or intermediate weighing of an open one, or the editing of an open or finished one.
 * prepare must run before each showing: it resets the per-document state, lays the form out for
 * the mode, fills the lists and then the fields, either fresh or from the stored line. Fields are
 * edited in place while masses and money are recomputed from their signals. form collects every
 * widget's text into a WeighingForm, accept hands it to store_weighing, whose result decides
 * whether the dialog closes, and progress_ keeps what storing has already written so reject can
 * still close as accepted.
 */
#include "gui/weighing/WeighingDocumentDialog.h"

#include "ui_WeighingDocumentDialog.h"

#include "core/masterdata/vehicle_lookup.h"
#include "core/masterdata/vehicle_tare.h"
#include "core/masterdata/word_lists.h"
#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/station/station.h"
#include "core/store/fields.h"
#include "core/store/texts.h"
#include "core/weighing/doc_counter.h"
#include "core/weighing/doc_number.h"
#include "core/weighing/vehicle_lists.h"
#include "core/weighing/weighing_values.h"
#include "gui/app/Dialogs.h"
#include "gui/app/EscapeGuard.h"
#include "gui/app/SuggestionList.h"
#include "gui/app/field_width.h"
#include "gui/app/folder_check.h"
#include "gui/app/icons.h"
#include "gui/masterdata/editor_fields.h"
#include "gui/weighing/combo_text.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

constexpr int kMassDigits = 7; // mass labels of the document

const QString kDash = QStringLiteral("-");

// Header colour per mode; a value outside the switch falls back to black.
QColor header_colour(WeighingMode m)
{
    switch (m) {
    case WeighingMode::Initial:
        return QColor(0, 128, 128);
    case WeighingMode::Final:
        return QColor(128, 0, 0);
    case WeighingMode::EditOpen:
        return QColor(0, 0, 128);
    case WeighingMode::Single:
        return QColor(128, 128, 128);
    case WeighingMode::Intermediate:
        return QColor(0, 0, 255);
    case WeighingMode::EditFinished:
        return Qt::black;
    }
    return Qt::black;
}

// Message key of the header per mode; a value outside the switch gets the initial weighing's
// header.
const char *header_key(WeighingMode m)
{
    switch (m) {
    case WeighingMode::Initial:
        return "M_FWEIGHT_BEGINNING_WEIGHT";
    case WeighingMode::Final:
        return "M_FWEIGHT_ENDING_WEIGHT";
    case WeighingMode::EditOpen:
        return "M_FWEIGHT_EDIT_BEGINNING_WEIGHT";
    case WeighingMode::Single:
        return "M_FWEIGHT_SINGLE_WEIGHT";
    case WeighingMode::Intermediate:
        return "M_FWEIGHT_MIDDLE_WEIGHT";
    case WeighingMode::EditFinished:
        return "M_FWEIGHT_EDIT_FINNISHED_WEIGHT";
    }
    return "M_FWEIGHT_BEGINNING_WEIGHT";
}

} // namespace

WeighingDocumentDialog::WeighingDocumentDialog(Station &station, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::WeighingDocumentDialog>()), station_(station),
      dialogs_(dialogs)
{
    ui->setupUi(this);
    QFont big = ui->Lheader->font();
    // The header is six points larger than its designed font, and bold.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    ui->Lheader->setFont(big);

    for (QComboBox *box : {ui->CBregistry, ui->CBregistry2}) {
        // Eleven characters is the most a registration field accepts; the combo's own completer is
        // removed because SuggestionList offers the matches instead.
        box->lineEdit()->setMaxLength(11);
        box->setCompleter(nullptr);
        // Wider than any registration of its eleven characters.
        show_whole(box, QStringLiteral("WPI 12345 XYZ9"));
    }
    // A driver's full name, long as Polish names come.
    show_whole(ui->CBkierowca, QString::fromUtf8("Grzegorz Brzęczyszczykiewicz"));
    // Enter moves on to the next control in every field of the document.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);
    for (QComboBox *c : findChildren<QComboBox *>())
        c->installEventFilter(this);
    // Made after the filters above so that theirs runs first: Enter takes
    // the highlighted line before the document looks the vehicle up.
    escape_ = new EscapeGuard(this, dialogs_);
    registry_list_ = new SuggestionList(ui->CBregistry->lineEdit(), [this](const QString &typed) {
        fill_registration_list(typed);
        return combo_items(ui->CBregistry);
    });
    trailer_list_ = new SuggestionList(ui->CBregistry2->lineEdit(), [this](const QString &typed) {
        fill_trailer_list(typed);
        return combo_items(ui->CBregistry2);
    });
    // Editing the registration by hand forgets the vehicle last looked up.
    connect(ui->CBregistry->lineEdit(), &QLineEdit::textEdited, this,
            [this] { looked_up_.clear(); });
    // Clicking a suggested line counts as leaving the field, so the vehicle look-up runs as with
    // Enter.
    connect(registry_list_, &SuggestionList::clicked_line, this, [this] { registration_left(); });
    connect(trailer_list_, &SuggestionList::clicked_line, this, [this] { trailer_left(); });

    connect(ui->CBregistry, &QComboBox::textActivated, this, [this] { registration_left(); });
    connect(ui->CBregistry2, &QComboBox::textActivated, this, [this] { trailer_left(); });
    // A number field refuses a key (or a paste) that makes it no number,
    // before anything is computed from it: a letter must never count as 0.
    refuse_non_numbers(ui->Eweight_dirty, "M_FWEIGHT_BOX_WEIGHT_NOT_NUMERIC");
    refuse_non_numbers(ui->Eweight_dirty_prc, "M_FWEIGHT_BOX_WEIGHT_NOT_NUMERIC");
    refuse_non_numbers(ui->Eprice_net, "M_FWEIGHT_PRICE_NOT_NUMERIC");
    // These are connected after refuse_non_numbers, so a refused key has already restored the old
    // text when recompute_net reads it.
    for (QLineEdit *e : {ui->Eweight_dirty, ui->Eweight_dirty_prc, ui->Eprice_net})
        connect(e, &QLineEdit::textEdited, this, [this] { recompute_net(); });
    connect(ui->CBvat, &QComboBox::currentIndexChanged, this, [this] { recompute_money(); });
    connect(ui->BBtare, &QPushButton::clicked, this, [this] { change_tare(); });
    connect(ui->BBcar_tare, &QPushButton::clicked, this, [this] { take_vehicle_tare(); });
    connect(ui->BBchange_weight, &QPushButton::clicked, this, [this] { change_weight_and_time(); });
    connect(ui->BBchange_weight_memo, &QPushButton::clicked, this,
            [this] { add_memorised_mass(); });
    connect(ui->BBchange_weight_in, &QToolButton::clicked, this,
            [this] { change_finished_mass(true); });
    connect(ui->BBchange_weight_out, &QToolButton::clicked, this,
            [this] { change_finished_mass(false); });
    connect(ui->BBmaterial_multi, &QPushButton::clicked, this, [this] { open_material_table(); });
    connect(ui->BBmaterial_multi_clear, &QPushButton::clicked, this,
            [this] { clear_material_table(); });
    connect(ui->BBok, &QPushButton::clicked, this, &WeighingDocumentDialog::accept);
    // Enter moves from field to field, so OK has a key of its own, named on
    // the button.
    ui->BBok->setText(ui->BBok->text() + QStringLiteral(" (Ctrl+Enter)"));
    // Both Enter keys with Ctrl click OK through the button, so a disabled OK stays disabled.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, ui->BBok,
                &QPushButton::click);
    connect(ui->BBcancel, &QPushButton::clicked, this, &WeighingDocumentDialog::reject);
    struct Word
    {
        QComboBox *box;
        QToolButton *add;
        QToolButton *del;
        WordList list;
    };
    const Word words[] = {
        {ui->CBbox, ui->SBbox_add, ui->SBbox_del, WordList::Packaging},
        {ui->CBcity, ui->SBcity_add, ui->SBcity_del, WordList::Places},
        {ui->CBinfo, ui->SBinfo_add, ui->SBinfo_del, WordList::Remarks},
    };
    for (const Word &w : words) {
        // w is captured by value: the words array lives only during the constructor.
        connect(w.add, &QToolButton::clicked, this, [this, w] { word_add(w.box, w.list); });
        connect(w.del, &QToolButton::clicked, this, [this, w] { word_remove(w.box, w.list); });
    }
    // No button may be default, or Enter in a field would press it instead of moving to the next
    // field.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

void WeighingDocumentDialog::refuse_non_numbers(QLineEdit *edit, const char *message)
{
    // Matches text on its way to a number as well, such as empty, "-", "12," or " 3.5 ", so typing
    // is never refused mid-number.
    static const QRegularExpression number_so_far(QStringLiteral("^\\s*-?\\d*([.,]\\d*)?\\s*$"));
    // The last text that could still become a number, to go back to.
    connect(edit, &QLineEdit::textChanged, this, [edit] {
        if (number_so_far.match(edit->text()).hasMatch())
            edit->setProperty("waga_number_text", edit->text());
    });
    // A text that cannot become a number, such as "12a", is set back to the last good text ("12")
    // and the operator is told why.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, message](const QString &text) {
        if (number_so_far.match(text).hasMatch())
            return;
        {
            // Signals are blocked while the old text is put back, so textChanged does not fire for
            // it.
            const QSignalBlocker quiet(edit);
            edit->setText(edit->property("waga_number_text").toString());
        }
        dialogs_.error(this, station_.messages.text(message));
    });
}

WeighingDocumentDialog::~WeighingDocumentDialog() = default;

void WeighingDocumentDialog::set_mass_change_allowed(bool allowed)
{
    // Every road to another mass: the current one and both stored ones of a
    // finished weighing, which would otherwise move the stock.
    for (QWidget *b : {static_cast<QWidget *>(ui->BBchange_weight),
                       static_cast<QWidget *>(ui->BBchange_weight_in),
                       static_cast<QWidget *>(ui->BBchange_weight_out)})
        b->setEnabled(allowed);
}

QString WeighingDocumentDialog::mass(double v) const
{
    // Every mass label shares the station's decimal places and a width of kMassDigits.
    return mass_text(v, station_.settings.Ilosc_miejsc_dziesietnych, kMassDigits);
}

// --- filling ---------------------------------------------------------------

bool WeighingDocumentDialog::prepare(const WeighingRequest &request)
{
    // The same dialog serves document after document, so every piece of per-document state is
    // reset first.
    request_ = request;
    progress_ = {};
    result_ = {};
    current_weight_ = request.current_weight;
    has_second_ = false;
    first_mass_ = 0;
    tare_ = 0;
    looked_up_.clear();

    // A rate the list cannot offer would be stored as its first entry: no
    // document without the rates of vat.txt.
    QStringList rates;
    // The error goes to the parent because this dialog is not shown yet, and false keeps it from
    // being shown.
    if (const Result read = vat_choices(station_, &rates); read.failed()) {
        dialogs_.error(this->parentWidget(), station_.messages.text(read.error));
        return false;
    }
    // Laid out before filling, so the fields filled below are the ones the mode shows.
    lay_out_for_mode();
    // The rates are filled with signals blocked, so recompute_money does not run on a half-filled
    // form.
    ui->CBvat->blockSignals(true);
    ui->CBvat->clear();
    ui->CBvat->addItems(rates);
    ui->CBvat->blockSignals(false);
    ui->CBregistry->clear();
    ui->CBregistry2->clear();
    fill_registration_list({});
    fill_word_lists();

    const WeighingMode m = request_.mode;
    int entries = -1;
    if (m == WeighingMode::Initial || m == WeighingMode::Single) {
        fill_new();
        // A plate read by the camera replaces the registration that fill_new cleared.
        if (!request_.plate_read.isEmpty())
            ui->CBregistry->setEditText(request_.plate_read);
    } else {
        const StoredWeighing stored = m == WeighingMode::EditFinished
                                          ? load_finished_weighing(station_, request_.finished)
                                          : load_open_weighing(station_, request_.open);
        if (!stored.result.ok()) {
            // Finished, removed or changed on another station since the
            // list was read: the document is not opened for it.
            dialogs_.error(this->parentWidget(), stored.result.status == Result::Gone
                                                     ? gone_text()
                                                     : station_.messages.text(stored.result.error));
            return false;
        }
        // The stored line is kept in the request, so storing works against the line that was
        // loaded.
        request_.stored_line = stored.line;
        fill_from_stored(form_from_stored_line(stored.line));
        entries = stored.entry_count;
    }

    prepare_bdo_card();

    // A visit with entries keeps its key: registration and number stay as they are.
    if (entries > 0) {
        ui->CBregistry->setEnabled(false);
        ui->CBregistry2->setEnabled(false);
        if (m != WeighingMode::EditFinished)
            ui->Eweight_doc->setReadOnly(true);
    }
    // Focus starts at the registration when it may be changed, otherwise at the driver.
    if (ui->CBregistry->isEnabled()) {
        ui->CBregistry->setFocus();
        ui->CBregistry->lineEdit()->selectAll();
    } else {
        ui->CBkierowca->setFocus();
    }
    // Marked clean last, so filling the form does not count as an edit when Escape is pressed.
    escape_->mark_clean();
    return true;
}

QString WeighingDocumentDialog::gone_text() const
{
    const WeighingRequest &r = request_;
    // The gone message names the finished or the open weighing, as the mode says.
    if (r.mode == WeighingMode::EditFinished)
        return weighing_gone_text(station_, r.finished);
    return weighing_gone_text(station_, r.open);
}

void WeighingDocumentDialog::lay_out_for_mode()
{
    const Settings &s = station_.settings;
    const WeighingMode m = request_.mode;
    ui->Lheader->setText(station_.messages.text(header_key(m)));
    QPalette p = ui->Lheader->palette();
    p.setColor(QPalette::Window, header_colour(m));
    p.setColor(QPalette::WindowText, Qt::white);
    ui->Lheader->setPalette(p);

    // The stars mark the fields the settings make required.
    ui->Lregistry_star->setVisible(s.Blad_gdy_brak_nrrej);
    ui->Lmaterial_code_star->setVisible(s.Blad_gdy_brak_material);
    ui->Lmaterial_name_star->setVisible(s.Blad_gdy_brak_material);
    ui->Lclient_code_star->setVisible(s.Blad_gdy_brak_klient);
    ui->Lclient_name_star->setVisible(s.Blad_gdy_brak_klient);

    const bool editable = s.Mozliwosc_edycji_numeru_dokumentu_wagowego;
    // A number that cannot be edited gets the window colour as its background, so it looks
    // read-only.
    ui->Eweight_doc->setReadOnly(!editable);
    QPalette doc = ui->Eweight_doc->palette();
    doc.setColor(QPalette::Base,
                 editable ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    ui->Eweight_doc->setPalette(doc);
    // Re-enabled here because prepare disables both for a visit with entries, and the next
    // document may not have any.
    ui->CBregistry->setEnabled(true);
    ui->CBregistry2->setEnabled(true);

    const bool single = m == WeighingMode::Single;
    for (QWidget *w : {ui->Ltime_end0, ui->Ltimeout, ui->Lweight_type0, ui->Lweight_type,
                       ui->Lweight_type_arrow, ui->Lweight_end0})
        w->setVisible(!single);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui->Lweight_tare, ui->BBtare, ui->BBcar_tare})
        w->setVisible(single);
    ui->GBcurrent->setVisible(m != WeighingMode::EditOpen && m != WeighingMode::EditFinished);
    // Any material table of an earlier document is dropped; only a final weighing shows its
    // button.
    material_table_.clear();
    show_material_table(false);
    ui->BBmaterial_multi->setVisible(m == WeighingMode::Final);
    const bool takes_weight = m != WeighingMode::EditOpen && m != WeighingMode::EditFinished;
    ui->BBchange_weight->setVisible(takes_weight);
    ui->BBchange_weight_memo->setVisible(takes_weight);
    ui->BBchange_weight_in->setVisible(m == WeighingMode::EditFinished);
    ui->BBchange_weight_out->setVisible(m == WeighingMode::EditFinished);
    ui->Ldisplay->setText(request_.display_text);

    // When Typ_korekty_masy is 1 the deduction is entered in per cent and the mass field is not
    // typed in.
    const bool impurity = s.Typ_korekty_masy == 1;
    // The designed caption is saved once, on the first call, so a later document can put it back
    // after the other caption.
    if (!packaging_caption_)
        packaging_caption_ = ui->Lweight_box->text();
    ui->Lweight_box->setText(impurity ? QStringLiteral("Zanieczyszcz.:") : *packaging_caption_);
    ui->Eweight_dirty_prc->setVisible(impurity);
    ui->Lweight_dirty_prc->setVisible(impurity);
    ui->Eweight_dirty->setEnabled(!impurity);
    ui->Lweight_dirty_unit->setText(station_.settings.mass_unit());
}

void WeighingDocumentDialog::fill_word_lists()
{
    const struct
    {
        QComboBox *box;
        WordList list;
    } lists[] = {{ui->CBbox, WordList::Packaging},
                 {ui->CBcity, WordList::Places},
                 {ui->CBinfo, WordList::Remarks}};
    for (const auto &l : lists) {
        // The field stays free to type in; the operator hears why its list
        // is empty.
        QStringList words;
        // A list that cannot be read is reported and left empty; the document still opens.
        if (const Result read = word_list(station_, l.list, &words); !read.ok())
            dialogs_.error(this->parentWidget(), station_.messages.text(read.error));
        l.box->clear();
        l.box->addItems(words);
        // The field starts empty whatever the list holds.
        set_combo_text(l.box, {});
    }
}

void WeighingDocumentDialog::fill_new()
{
    for (QComboBox *b :
         {ui->CBregistry, ui->CBregistry2, ui->CBkierowca, ui->CBinfo, ui->CBcity, ui->CBbox})
        set_combo_text(b, {});
    ui->CBkierowca->clear();
    for (QLineEdit *e :
         {ui->Ematerial_code, ui->Ematerial_name, ui->Eclient_code, ui->Eclient_shortname,
          ui->Eclient_name, ui->Eclient_address, ui->Eclient_nip, ui->Eclient_regon,
          ui->Etransport_name, ui->Etransport_address, ui->Etransport_nip, ui->Etransport_regon,
          ui->Eprice_net, ui->Eprice_gross, ui->Eweight_dirty_prc})
        e->clear();
    // The net price goes through set_stored_text like a stored one, with an empty value.
    set_stored_text(ui->Eprice_net, {}, 6);
    // The first rate is picked, or none when vat.txt offered no rates.
    ui->CBvat->setCurrentIndex(ui->CBvat->count() ? 0 : -1);
    ui->Lupdate_info->clear();
    ui->Lupdate_info0->hide();
    ui->Lupdate_info->hide();
    QDateTime when;
    parse_datetime(request_.weighing_time, &when);
    // composed_number_ keeps the proposed number apart from the field, which the operator may
    // edit; form reports both.
    composed_number_ = doc_number_compose(station_.settings.Format_dokumentu_wagowego,
                                          request_.document_counter, when);
    ui->Eweight_doc->setText(composed_number_);
    ui->Eweight_dirty->setText(mass(0));
    ui->Ltimein->setText(request_.weighing_time);
    ui->Ltimeout->setText(station_.messages.text("M_FWEIGHT_NONE"));
    // A new document's first mass is the current scale weight.
    first_mass_ = current_weight_;
    ui->Lmasain2->setText(mass(current_weight_));
    ui->Loperator->setText(request_.operator_name);
    set_type_shown(0);
    // A single weighing shows a tare in the second place; other modes show no second mass until
    // there is one.
    if (request_.mode == WeighingMode::Single) {
        set_tare(0);
    } else {
        set_second_mass_shown(false);
        recompute_money();
    }
}

void WeighingDocumentDialog::fill_from_stored(const WeighingForm &f)
{
    const WeighingMode m = request_.mode;
    set_combo_text(ui->CBregistry, f.registry);
    ui->Eweight_doc->setText(f.weight_doc);
    ui->CBkierowca->clear();
    set_combo_text(ui->CBkierowca, f.driver);
    set_combo_text(ui->CBinfo, f.info);
    ui->Ematerial_code->setText(f.material_code);
    ui->Ematerial_name->setText(f.material_name);
    ui->Eclient_code->setText(f.client_code);
    ui->Eclient_shortname->setText(f.client_shortname);
    ui->Eclient_name->setText(f.client_name);
    ui->Eclient_address->setText(f.client_address);
    ui->Eclient_nip->setText(f.client_nip);
    ui->Eclient_regon->setText(f.client_regon);
    ui->Etransport_name->setText(f.transport_name);
    ui->Etransport_address->setText(f.transport_address);
    ui->Etransport_nip->setText(f.transport_nip);
    ui->Etransport_regon->setText(f.transport_regon);
    ui->Lupdate_info->setText(f.update_info);
    ui->Lupdate_info0->setVisible(!f.update_info.isEmpty());
    ui->Lupdate_info->setVisible(!f.update_info.isEmpty());
    set_combo_text(ui->CBcity, f.city);
    set_combo_text(ui->CBbox, f.box_name);
    ui->Eweight_dirty->setText(f.weight_dirty);
    ui->Eweight_dirty_prc->clear();
    set_combo_text(ui->CBregistry2, f.registry2);
    ui->Ltimein->setText(f.time_in);
    ui->Lmasain2->setText(f.weight_in);
    first_mass_ = 0;
    // A first mass that does not parse stays 0.
    parse_number(f.weight_in, &first_mass_);
    ui->Loperator->setText(f.operator_name);
    // The limit is for typing; a stored price is shown whole.
    set_stored_text(ui->Eprice_net, f.price_net, 6);
    const int vat = ui->CBvat->findText(f.vat);
    ui->CBvat->blockSignals(true);
    // A stored rate that vat.txt no longer offers falls back to the first rate, or none with an
    // empty list.
    ui->CBvat->setCurrentIndex(vat >= 0 ? vat : (ui->CBvat->count() ? 0 : -1));
    ui->CBvat->blockSignals(false);
    // The stored driver becomes an item too, so the list holds it.
    if (!ui->CBkierowca->currentText().isEmpty())
        ui->CBkierowca->addItem(ui->CBkierowca->currentText());

    // An open weighing being edited has no second mass yet; only money is computed.
    if (m == WeighingMode::EditOpen) {
        ui->Ltimeout->setText(station_.messages.text("M_FWEIGHT_NONE"));
        set_second_mass_shown(false);
        set_type_shown(0);
        recompute_money();
        return;
    }
    if (m == WeighingMode::EditFinished) {
        ui->Ltimeout->setText(f.time_out);
        // An edited finished weighing takes its stored second mass as the current weight; a
        // weighing done now uses the scale's weight.
        parse_number(f.weight_out, &current_weight_);
    } else {
        ui->Ltimeout->setText(request_.weighing_time);
    }
    const double diff = current_weight_ - first_mass_;
    // The sign of the difference gives the type: first 12000 and current 30000 differ by +18000,
    // which shows loading (1); a negative difference shows unloading (2), and none shows a dash
    // (0).
    set_type_shown(diff > 0 ? 1 : diff < 0 ? 2 : 0);
    set_second_mass_shown(true);
    // For a finished weighing the stored second and net masses replace the texts shown, before
    // recompute_net runs.
    if (m == WeighingMode::EditFinished) {
        ui->Lmasaout2->setText(f.weight_out);
        ui->Lmasanetto2->setText(f.weight_net);
    }
    recompute_net();
}

void WeighingDocumentDialog::set_type_shown(int type)
{
    type_shown_ = type;
    if (type == 1) {
        ui->Lweight_type->setText(station_.messages.text("M_FWEIGHT_LOADING"));
        ui->Lweight_type_arrow->setPixmap(icons::loading().pixmap(16, 16));
    } else if (type == 2) {
        ui->Lweight_type->setText(station_.messages.text("M_FWEIGHT_UNLOADING"));
        ui->Lweight_type_arrow->setPixmap(icons::unloading().pixmap(16, 16));
    } else {
        ui->Lweight_type->setText(kDash);
        ui->Lweight_type_arrow->clear();
    }
}

void WeighingDocumentDialog::set_second_mass_shown(bool shown)
{
    has_second_ = shown;
    if (!shown) {
        ui->Lmasaout2->setText(kDash);
        ui->Lmasanetto2->setText(kDash);
    } else {
        // A single weighing shows the tare as its second mass; other modes show the current
        // weight.
        ui->Lmasaout2->setText(
            mass(request_.mode == WeighingMode::Single ? tare_ : current_weight_));
    }
}

// --- word lists ------------------------------------------------------------------

void WeighingDocumentDialog::word_add(QComboBox *box, WordList list)
{
    // A failed add is reported, and the list is read again all the same, keeping the typed text.
    const Result result = ::word_add(station_, list, box->currentText());
    if (!result.ok())
        dialogs_.error(this, station_.messages.text(result.error));
    QStringList words;
    if (const Result read = word_list(station_, list, &words); !read.ok())
        dialogs_.error(this, station_.messages.text(read.error));
    set_items_keep_text(box, words);
}

void WeighingDocumentDialog::word_remove(QComboBox *box, WordList list)
{
    // Gone: the word was not in the list (any more); the list is read again
    // all the same.
    const Result result = ::word_remove(station_, list, box->currentText());
    // Only a failure is reported; any other status is passed over silently.
    if (result.status == Result::Failed)
        dialogs_.error(this, station_.messages.text(result.error));
    QStringList words;
    if (const Result read = word_list(station_, list, &words); !read.ok())
        dialogs_.error(this, station_.messages.text(read.error));
    box->clear();
    box->addItems(words);
    // After a removal the field is emptied, as the removed word is gone.
    set_combo_text(box, {});
}

// --- storing ---------------------------------------------------------------------

WeighingForm WeighingDocumentDialog::form() const
{
    WeighingForm f;
    f.request = request_;
    // Both registrations are stored in capitals, whatever the fields hold.
    f.registry = polish_upper(ui->CBregistry->currentText());
    f.registry2 = polish_upper(ui->CBregistry2->currentText());
    f.weight_doc = ui->Eweight_doc->text();
    f.proposed_doc = composed_number_;
    f.driver = ui->CBkierowca->currentText();
    f.info = ui->CBinfo->currentText();
    f.client_code = ui->Eclient_code->text();
    f.client_shortname = ui->Eclient_shortname->text();
    f.client_name = ui->Eclient_name->text();
    f.client_address = ui->Eclient_address->text();
    f.client_nip = ui->Eclient_nip->text();
    f.client_regon = ui->Eclient_regon->text();
    f.material_code = ui->Ematerial_code->text();
    f.material_name = ui->Ematerial_name->text();
    f.price_net = ui->Eprice_net->text();
    f.vat = ui->CBvat->currentText();
    f.price_gross = ui->Eprice_gross->text();
    f.transport_name = ui->Etransport_name->text();
    f.transport_address = ui->Etransport_address->text();
    f.transport_nip = ui->Etransport_nip->text();
    f.transport_regon = ui->Etransport_regon->text();
    f.city = ui->CBcity->currentText();
    f.box_name = ui->CBbox->currentText();
    f.weight_dirty = ui->Eweight_dirty->text();
    f.time_in = ui->Ltimein->text();
    f.time_out = ui->Ltimeout->text();
    // The masses go as the texts shown on their labels, not as numbers.
    f.weight_in = ui->Lmasain2->text();
    f.weight_out = ui->Lmasaout2->text();
    f.weight_net = ui->Lmasanetto2->text();
    f.total_price_net = ui->Ltotal_price_net->text();
    f.total_vat = ui->Ltotal_vat->text();
    f.total_price_gross = ui->Ltotal_price_gross->text();
    f.operator_name = ui->Loperator->text();
    f.update_info = ui->Lupdate_info->text();
    f.type_shown = type_shown_;
    f.current_weight = current_weight_;
    f.material_table = material_table_;
    return f;
}

void WeighingDocumentDialog::focus_field(StoreResult::Field field)
{
    switch (field) {
    case StoreResult::WeightDoc:
        ui->Eweight_doc->setFocus();
        break;
    case StoreResult::Registry:
        ui->CBregistry->setFocus();
        break;
    case StoreResult::MaterialCode:
        ui->Ematerial_code->setFocus();
        break;
    case StoreResult::MaterialName:
        ui->Ematerial_name->setFocus();
        break;
    case StoreResult::ClientCode:
        ui->Eclient_code->setFocus();
        break;
    case StoreResult::ClientName:
        ui->Eclient_name->setFocus();
        break;
    case StoreResult::WeightDirty:
        ui->Eweight_dirty->setFocus();
        break;
    case StoreResult::PriceNet:
        ui->Eprice_net->setFocus();
        break;
    // A result with no field leaves the focus where it is.
    case StoreResult::NoField:
        break;
    }
}

void WeighingDocumentDialog::accept()
{
    // Nothing is attempted while the data folder cannot be reached; the dialog stays open.
    if (refuse_while_unreachable(station_, dialogs_, this))
        return;
    // progress_ is passed by the dialog, so what one attempt has already written is known to the
    // next attempt and to reject.
    result_ = store_weighing(station_, form(), hooks_, progress_);
    if (result_.status == StoreResult::Stored) {
        QDialog::accept();
        return;
    }
    // Storing says what went wrong by its keys; here it is put into words.
    const QString message = store_result_text(station_.messages, result_.error);
    if (result_.status == StoreResult::Gone) {
        // Nothing can be stored for a weighing that is no longer there.
        dialogs_.error(this, message);
        QDialog::reject();
        return;
    }
    // An empty message shows nothing; the dialog stays open with the focus on the field named by
    // the result.
    if (!message.isEmpty())
        dialogs_.error(this, message);
    focus_field(result_.focus);
}

void WeighingDocumentDialog::reject()
{
    // Once the weighing is written, leaving the dialog must not look like a
    // cancel: the main window still has its part to do (number, yard list).
    if (progress_.record_stored)
        QDialog::accept();
    else
        QDialog::reject();
}
