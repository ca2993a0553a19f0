/*
 * Carries out the main window's weighing, edit, delete, tare and memo actions. Every action that
 * takes a weight first passes the same gate in order: display_check, then read_mass, then
 * rules_allow. A weighing then builds a WeighingRequest from the Context callbacks and the
 * station, and opens the weighing document with prepare and exec. Only when the operator accepts
 * does it note the vehicle, release a picked capture and move the list selection. Initial and
 * single weighings share new_document, which reloads the document counter first. Deletes confirm,
 * then refuse while the station is unreachable, and report a weighing gone meanwhile apart from
 * other failures.
 */
#include "gui/app/MainWindowActions.h"

#include "core/app/main_lists.h"
#include "core/operations/operations.h"
#include "core/operations/queries.h"
#include "core/scale/weight_text.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/weighing/doc_counter.h"
#include "core/weighing/vehicle_lists.h"
#include "gui/app/Dialogs.h"
#include "gui/app/MainListsView.h"
#include "gui/app/folder_check.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "gui/weighing/finished_edit.h"

#include <QApplication>
#include <QClipboard>

#include <limits>

namespace {

// Joins the two or three message-table texts that make up one dialog message.
const QChar kCr = QLatin1Char('\r');
// The display text treated like an empty one by display_check: both mean the scale is not
// connected.
const QString kNoConnectionDisplay = QStringLiteral("- - - - -");

// Each prefix names the weighing whose read failed; read_mass appends the quoted display text and
// a fixed tail, so a display showing abc gives prefix + "abc") and the tail. store_vehicle_tare
// also uses the initial one.
const QString kInitialPrefix =
    QStringLiteral("Błąd odczytu ważenia początkowego! Wartość odczytana na wyświetlaczu (");
const QString kFinalPrefix =
    QStringLiteral("Błąd odczytu ważenia końcowego! Wartość odczytana na wyświetlaczu (");
const QString kIntermediatePrefix =
    QStringLiteral("Błąd odczytu ważenia! Wartość odczytana na wyświetlaczu (");
const QString kSinglePrefix =
    QStringLiteral("Błąd odczytu ważenia pojedynczego! Wartość odczytana na wyświetlaczu (");

} // namespace

MainWindowActions::MainWindowActions(Context context, QObject *parent)
    : QObject(parent), c_(std::move(context))
{
}

// The checks run in this order, and the first failure ends the check. An overload is reported only
// when weight_refusal is set, and with next_vehicle false. An unset weight_steady counts as
// steady.
bool MainWindowActions::display_check()
{
    const QString shown = c_.display_text();
    if (shown.isEmpty() || shown == kNoConnectionDisplay) {
        c_.dialogs.error(c_.window,
                         c_.station.messages.text("M_FMAIN_NO_CONNECTION_WITH_SCALE1") + kCr +
                             c_.station.messages.text("M_FMAIN_NO_CONNECTION_WITH_SCALE2"));
        return false;
    }
    if (shown == kOverloadText && c_.weight_refusal) {
        // Beyond capacity the display shows no number; the rules say why.
        c_.dialogs.warning(c_.window,
                           c_.weight_refusal(std::numeric_limits<double>::infinity(), false));
        return false;
    }
    if (c_.weight_steady && !c_.weight_steady()) {
        c_.dialogs.warning(c_.window, c_.station.messages.text("M_FMAIN_WEIGHT_NOT_STEADY"));
        return false;
    }
    return true;
}

// Reads the display again rather than reusing what display_check saw, and parses it as shown;
// memorise_mass, unlike this, strips spaces first.
bool MainWindowActions::read_mass(const QString &prefix, double *mass)
{
    const QString shown = c_.display_text();
    if (parse_number(shown, mass))
        return true;
    c_.dialogs.warning(c_.window, prefix + QLatin1Char('"') + shown + QLatin1Char('"') +
                                      QStringLiteral(") nie jest poprawną masą. Ważenie "
                                                     "anulowane. Sprawdź czy waga ma prawidłowe "
                                                     "ustawienia i spróbuj ponownie."));
    return false;
}

// An unset callback or an empty reason both allow the mass; any non-empty reason is shown as the
// warning.
bool MainWindowActions::rules_allow(double mass, bool next_vehicle)
{
    if (!c_.weight_refusal)
        return true;
    const QString refused = c_.weight_refusal(mass, next_vehicle);
    if (refused.isEmpty())
        return true;
    c_.dialogs.warning(c_.window, refused);
    return false;
}

// Called only after a weighing or tare was stored; memorise_mass never calls it.
void MainWindowActions::note_vehicle(double mass)
{
    if (c_.vehicle_stored)
        c_.vehicle_stored(mass);
}

// Falls back to the station clock when no capture callback is set or it returns an empty time.
QString MainWindowActions::weighing_time() const
{
    // A captured weighing, when one is picked, gives its own time here.
    if (c_.picked_capture_time) {
        if (const QString picked = c_.picked_capture_time(); !picked.isEmpty())
            return picked;
    }
    return datetime_text(c_.station.clock->now());
}

void MainWindowActions::release_capture()
{
    if (c_.release_capture)
        c_.release_capture();
}

// With pick_only_row set, a sole open row is selected for the operator: no selection and one row
// gives 0, while no selection and two rows gives the error and -1. The final and intermediate
// weighings pass true; edit and delete pass false, so they act only on a row the operator chose.
int MainWindowActions::selected_open_row(bool pick_only_row)
{
    int row = c_.lists.selected_open_row();
    if (row < 0 && pick_only_row && c_.lists.open_count() == 1) {
        c_.lists.select_open_row(0);
        row = 0;
    }
    if (row < 0)
        c_.dialogs.error(c_.window,
                         c_.station.messages.text("M_FMAIN_BEGINNING_WEIGHT_NOT_SELECTED1") + kCr +
                             c_.station.messages.text("M_FMAIN_BEGINNING_WEIGHT_NOT_SELECTED2"));
    return row;
}

int MainWindowActions::selected_finished_row()
{
    const int row = c_.lists.selected_finished_row();
    if (row < 0) {
        const MessageTable &m = c_.station.messages;
        c_.dialogs.error(c_.window, m.text("M_FMAIN_FINNISHED_WEIGHT_NOT_SELECTED1") + kCr +
                                        m.text("M_FMAIN_FINNISHED_WEIGHT_NOT_SELECTED2"));
    }
    return row;
}

// A failed read shows the message keyed by the Result's error; callers stop on false.
bool MainWindowActions::load_counter()
{
    const Result read = load_document_counter(c_.station);
    if (!read.ok())
        c_.dialogs.error(c_.window, c_.station.messages.text(read.error));
    return read.ok();
}

// Unset callbacks leave their fields at the WeighingRequest defaults, and open_row -1 leaves
// r.open unset. document_counter.next is read here, so new_document reloads it first.
WeighingRequest MainWindowActions::request(WeighingMode mode, double mass, int open_row) const
{
    WeighingRequest r;
    r.mode = mode;
    r.weighing_time = weighing_time();
    r.current_weight = mass;
    r.display_text = c_.display_text();
    if (c_.scale_rules)
        r.scale_rules = c_.scale_rules();
    r.operator_name = c_.station.operator_name;
    r.document_counter = c_.station.document_counter.next;
    if (c_.axle_loads)
        r.axles = c_.axle_loads();
    if (open_row >= 0)
        r.open = c_.lists.open_row(open_row).key;
    if (c_.plate_read)
        r.plate_read = c_.plate_read();
    return r;
}

bool MainWindowActions::new_document(WeighingMode mode, const QString &prefix)
{
    // The checks short-circuit left to right, so a disconnected or unsteady display never reaches
    // the parse or the rules. Only this path passes next_vehicle true.
    double mass = 0;
    // Another document: the platform must have been empty since the last
    // vehicle stored.
    if (!display_check() || !read_mass(prefix, &mass) || !rules_allow(mass, true))
        return false;
    // The number shown is a proposal; OK takes the number under the lock
    // and advances the counter (see store_weighing).
    // A number proposed from a counter that could not be read would be
    // another document's.
    if (!load_counter())
        return false;
    const bool initial = mode == WeighingMode::Initial;
    // Captured before the dialog: events 10 and 12 carry this proposed number, but event 11
    // carries the stored record's document, since OK may take a different number.
    const QString counter = QString::number(c_.station.document_counter.next);
    if (initial)
        remote_event(10, counter, mass);
    if (!c_.document().prepare(request(mode, mass)))
        return false;
    // A prepare failure returns without event 12; only a dialog the operator leaves sends it.
    if (c_.document().exec() != QDialog::Accepted) {
        if (initial)
            remote_event(12, counter, mass);
        return false;
    }
    if (initial) {
        const w_record &stored = c_.document().store_result().record;
        remote_event(11, stored.weight_doc + QLatin1Char(' ') + stored.registry, mass);
    }
    // Reached only when the document was accepted.
    note_vehicle(mass);
    release_capture();
    return true;
}

void MainWindowActions::remote_event(int event_id, const QString &info, double value) const
{
    if (c_.remote_event)
        c_.remote_event(event_id, info, value);
}

// On success the weighing just stored stays on the yard and is selected by document and registry.
void MainWindowActions::initial_weighing()
{
    if (!new_document(WeighingMode::Initial, kInitialPrefix))
        return;
    // The vehicle just weighed in is the one chosen for its weigh-out.
    const w_record &stored = c_.document().store_result().record;
    c_.lists.select_open_document(stored.weight_doc, stored.registry);
    c_.lists.return_focus();
}

void MainWindowActions::final_weighing()
{
    // An unselected list with one open weighing takes that one; otherwise the error is already
    // shown.
    const int row = selected_open_row(true);
    if (row < 0)
        return;
    double mass = 0;
    if (!display_check() || !read_mass(kFinalPrefix, &mass) || !rules_allow(mass, false))
        return;
    // Storing moves the weighing from the yard to its monthly file in one
    // operation. A weighing another station finished meanwhile is refused;
    // the lists hear of it from the operation and are read again.
    const WeighingRequest final_request = request(WeighingMode::Final, mass, row);
    // Built from the request before the dialog, so event 22 names the chosen open weighing whether
    // prepare fails or the operator cancels.
    const QString open_weighing =
        final_request.open.weight_doc + QLatin1Char(' ') + final_request.open.registry;
    remote_event(20, open_weighing, mass);
    const bool opened = c_.document().prepare(final_request);
    if (!opened || c_.document().exec() != QDialog::Accepted) {
        remote_event(22, open_weighing, mass);
        return;
    }
    {
        const w_record &stored = c_.document().store_result().record;
        // Unlike events 20 and 22, the value comes from the document form's current weight, not
        // from the mass read here.
        remote_event(21, stored.weight_doc + QLatin1Char(' ') + stored.registry,
                     c_.document().form().current_weight);
    }
    note_vehicle(mass);
    release_capture();
    // The stored weighing is now a finished one, so the newest finished row is selected.
    c_.lists.select_newest_finished_row();
    c_.lists.return_focus();
}

void MainWindowActions::intermediate_weighing()
{
    const int row = selected_open_row(true);
    if (row < 0)
        return;
    double mass = 0;
    // A later weighing of the same visit: the vehicle may not have left.
    if (!display_check() || !read_mass(kIntermediatePrefix, &mass) || !rules_allow(mass, false))
        return;
    // The visit stays on the yard with a new start, so the operator finds
    // it again by its number for the next portion.
    const QString weight_doc = c_.lists.open_row(row).key.weight_doc;
    const bool opened = c_.document().prepare(request(WeighingMode::Intermediate, mass, row));
    if (!opened || c_.document().exec() != QDialog::Accepted)
        return;
    note_vehicle(mass);
    release_capture();
    c_.lists.select_open_document(weight_doc);
    c_.lists.return_focus();
}

void MainWindowActions::single_weighing()
{
    if (!new_document(WeighingMode::Single, kSinglePrefix))
        return;
    c_.lists.select_newest_finished_row();
    c_.lists.return_focus();
}

void MainWindowActions::edit_open()
{
    const int row = selected_open_row(false);
    if (row < 0)
        return;
    // Editing weighs nothing: mass 0, no display check, and the row index chosen is reselected
    // after OK.
    if (!c_.document().prepare(request(WeighingMode::EditOpen, 0, row)) ||
        c_.document().exec() != QDialog::Accepted)
        return;
    c_.lists.select_open_row(row);
}

void MainWindowActions::delete_open()
{
    const int row = selected_open_row(false);
    if (row < 0)
        return;
    const OpenWeighingKey key = c_.lists.open_row(row).key;
    const QString time_in = key.time_in;
    // The default answer is No, so a confirm taken without choosing deletes nothing.
    if (!c_.dialogs.confirm(c_.window,
                            c_.station.messages.text("M_FMAIN_CONFIRM_DELETE_BEGINNING_WEIGHT") +
                                QLatin1Char(' ') + time_in + QStringLiteral(" ?"),
                            Dialogs::Answer::No))
        return;
    // Asked after the confirmation; a station out of reach returns with no deletion attempted.
    if (refuse_while_unreachable(c_.station, c_.dialogs, c_.window))
        return;
    const Result removed = remove_open_weighing(c_.station, key);
    // A weighing another station already removed gets its own message rather than the generic
    // error.
    if (removed.status == Result::Gone)
        c_.dialogs.error(c_.window, weighing_gone_text(c_.station, key));
    else if (!removed.ok())
        c_.dialogs.error(c_.window, c_.station.messages.text(removed.error));
}

void MainWindowActions::delete_finished()
{
    const MessageTable &m = c_.station.messages;
    const int row = selected_finished_row();
    if (row < 0)
        return;
    const FinishedWeighingKey key = c_.lists.finished_row(row).key;
    const QString doc = key.weight_doc;
    const QString time_in = key.time_in;
    // The message is three texts, the second followed by the document number and the third by the
    // time in.
    if (!c_.dialogs.confirm(
            c_.window,
            m.text("M_FMAIN_CONFIRM_DELETE_FINNISHED_WEIGHT1") + kCr +
                m.text("M_FMAIN_CONFIRM_DELETE_FINNISHED_WEIGHT2") + QLatin1Char(' ') + doc + kCr +
                m.text("M_FMAIN_CONFIRM_DELETE_FINNISHED_WEIGHT3") + QLatin1Char(' ') + time_in,
            Dialogs::Answer::No))
        return;
    if (refuse_while_unreachable(c_.station, c_.dialogs, c_.window))
        return;
    // The weighing, its entries and its stock change go together, or none.
    const Result deleted = delete_finished_weighing(c_.station, key, c_.within_change);
    // Same split as delete_open: gone meanwhile, or any other failure by its message key.
    if (deleted.status == Result::Gone)
        c_.dialogs.error(c_.window, weighing_gone_text(c_.station, key));
    else if (!deleted.ok())
        c_.dialogs.error(c_.window, c_.station.messages.text(deleted.error));
}

void MainWindowActions::edit_finished()
{
    const int row = selected_finished_row();
    if (row < 0)
        return;
    // A copy: the list is read again when the weighing turns out gone.
    const FinishedRow fin = c_.lists.finished_row(row);
    // No open row: the finished weighing's data reaches r only through ask_to_edit_finished, which
    // also gets the row's weight-out cell.
    WeighingRequest r = request(WeighingMode::EditFinished, 0);
    // A weighing gone meanwhile is announced by the look-up; the list follows.
    if (!ask_to_edit_finished(c_.station, c_.dialogs, c_.window, fin.key,
                              fin.cells[int(FinishedColumn::WeightOut)], &r))
        return;
    if (!c_.document().prepare(r) || c_.document().exec() != QDialog::Accepted)
        return;
    c_.lists.select_finished_row(row);
}

void MainWindowActions::store_vehicle_tare()
{
    const MessageTable &m = c_.station.messages;
    double mass = 0;
    // Uses the initial weighing's error prefix and treats the tare as no new document.
    if (!display_check() || !read_mass(kInitialPrefix, &mass) || !rules_allow(mass, false))
        return;
    const QString caption = m.text("M_FMAIN_SETTING_CAR_TARE") + QLatin1Char(' ') +
                            c_.display_text() + QLatin1Char(' ') + c_.unit_text();
    // The caption may be cut on a narrow prompt: the mass stands in the text.
    const QString tare = c_.display_text() + QLatin1Char(' ') + c_.unit_text();
    // Built from the display text and unit, not from the parsed mass: a display of 12340 with unit
    // kg gives Tara: 12340 kg and a newline.
    const QString with_mass = QString::fromUtf8("Tara: %1\n").arg(tare);
    const DataFolder &data = c_.station.data;
    Dialogs::Prompt vehicle{caption, with_mass + m.text("M_FMAIN_ENTER_REGISTRY"), QString(),
                            false};
    // Captures the station's data folder by reference; it serves suggestions while the prompt is
    // open.
    vehicle.suggestions = [&data](const QString &typed) {
        return known_registrations(data, typed);
    };
    if (!c_.dialogs.input(c_.window, vehicle))
        return;
    // Trimmed and upper-cased before the emptiness check, so a registry of spaces only is refused.
    const QString registry = polish_upper(vehicle.text.trimmed());
    if (registry.isEmpty()) {
        // A tare stored for no vehicle could never be found again.
        c_.dialogs.error(c_.window, m.text("M_FWEIGHT_REG_NUM_CANT_BE_EMPTY"));
        return;
    }
    Dialogs::Prompt trailer{caption, with_mass + m.text("M_FMAIN_ENTER_REGISTRY2"), QString(),
                            false};
    // A known vehicle's trailers are offered at once; none is taken unless
    // the operator chooses it, since a tare without the trailer is another.
    trailer.suggestions = [&data, registry](const QString &typed) {
        return known_trailers(data, registry, typed);
    };
    trailer.suggest_at_once = true;
    if (!c_.dialogs.input(c_.window, trailer))
        return;
    // An empty trailer is accepted: the tare is then stored for the vehicle alone.
    const Result stored =
        ::store_vehicle_tare(c_.station, registry, polish_upper(trailer.text.trimmed()), mass);
    if (!stored.ok()) {
        c_.dialogs.error(c_.window, c_.station.messages.text(stored.error));
        return;
    }
    note_vehicle(mass);
    // The trailer is shown after a slash only when one was entered, so the confirmation names the
    // same pair that was stored.
    const QString vehicle_name =
        registry + (trailer.text.trimmed().isEmpty()
                        ? QString()
                        : QStringLiteral(" / ") + polish_upper(trailer.text.trimmed()));
    c_.dialogs.information(
        c_.window, QString::fromUtf8("Zapisano tarę %1 pojazdu %2.").arg(tare, vehicle_name));
    // The capture is released only once the tare is stored and confirmed.
    release_capture();
}

double MainWindowActions::memorised_mass() const
{
    // One value per station; zero stands for no memo.
    return c_.station.memorised_mass;
}

void MainWindowActions::memorise_mass()
{
    const MessageTable &m = c_.station.messages;
    if (!display_check())
        return;
    double mass = 0;
    // Spaces are removed before parsing, so a display of 12 340 is read as 12340.
    if (!parse_number(c_.display_text().remove(QLatin1Char(' ')), &mass)) {
        c_.dialogs.error(c_.window, QStringLiteral("Błąd! Wyświetlany wynik nie jest masą."));
        return;
    }
    if (!rules_allow(mass, false))
        return;
    const int decimals = c_.station.settings.Ilosc_miejsc_dziesietnych;
    const QChar sep = c_.station.decimal_separator;
    // With a memo of 1000 and 500 shown: Yes makes it 1500, No makes it 500, and Cancel keeps
    // 1000.
    if (c_.station.memorised_mass != 0) {
        const QString text =
            m.text("M_FMAIN_MEMO_ALREADY_EXISTS") + QLatin1Char(' ') +
            with_decimal_separator(mass_text(c_.station.memorised_mass, decimals), sep) +
            QStringLiteral(".") + kCr + kCr + m.text("M_FMAIN_MEMO_ALREADY_EXISTS_OPTIONS") +
            QLatin1Char(' ') + kCr + QStringLiteral("  ") +
            m.text("M_FMAIN_MEMO_ALREADY_EXISTS_OPT_YES") + kCr + QStringLiteral("  ") +
            m.text("M_FMAIN_MEMO_ALREADY_EXISTS_OPT_NO") + kCr + QStringLiteral("  ") +
            m.text("M_FMAIN_MEMO_ALREADY_EXISTS_OPT_CANCEL");
        switch (c_.dialogs.ask_yes_no_cancel(c_.window, text)) {
        case Dialogs::Answer::Yes:
            c_.station.memorised_mass += mass;
            break;
        case Dialogs::Answer::No:
            c_.station.memorised_mass = mass;
            break;
        default:
            break;
        }
    } else {
        c_.station.memorised_mass = mass;
    }
    // Runs after Cancel too, so the clipboard gets the kept memo. It uses the station's decimal
    // separator, while the information message below shows mass_text without it.
    QApplication::clipboard()->setText(
        with_decimal_separator(mass_text(c_.station.memorised_mass, decimals), sep));
    c_.dialogs.information(c_.window, m.text("M_FMAIN_MEMO_VALUE") + QLatin1Char(' ') +
                                          mass_text(c_.station.memorised_mass, decimals) +
                                          QStringLiteral("."));
    release_capture();
}
