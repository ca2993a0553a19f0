// Masses and times corrected by hand. Only the document changes here; the
// record, and for a finished weighing the stock, change together on OK.
#include "gui/weighing/WeighingDocumentDialog.h"

#include "ui_WeighingDocumentDialog.h"

#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/weighing/mass_correction.h"
#include "gui/app/Dialogs.h"

// Marks the document as corrected by hand. The note is built from the station clock's current time
// and the operator's name, and it is shown together with its caption Lupdate_info0. The typed
// weight in change_weight_and_time and change_finished_mass call this; adding the memorised mass
// does not.
void WeighingDocumentDialog::set_correction_note()
{
    ui->Lupdate_info->setText(correction_note(station_.clock->now(), station_.operator_name));
    ui->Lupdate_info0->show();
    ui->Lupdate_info->show();
}

// The masses shown after current_weight_ changed.
void WeighingDocumentDialog::show_current_weight(bool type_again)
{
    ui->Ldisplay->setText(mass(current_weight_));
    // Only Initial takes the current weight as the first mass. Single shows it as the first mass
    // but keeps first_mass_. Final and Intermediate show it as the second mass. The edit modes
    // update only the display.
    switch (request_.mode) {
    case WeighingMode::Initial:
        first_mass_ = current_weight_;
        ui->Lmasain2->setText(mass(current_weight_));
        break;
    case WeighingMode::Single:
        ui->Lmasain2->setText(mass(current_weight_));
        recompute_net();
        break;
    case WeighingMode::Final:
    case WeighingMode::Intermediate:
        set_second_mass_shown(true);
        // With first mass 12000 and current 30000, diff is 18000 and the type becomes 1 (loading);
        // 8000 gives 2 (unloading); 12000 gives 0 ("-").
        if (type_again) {
            const double diff = current_weight_ - first_mass_;
            set_type_shown(diff > 0 ? 1 : diff < 0 ? 2 : 0);
        }
        recompute_net();
        break;
    case WeighingMode::EditOpen:
    case WeighingMode::EditFinished:
        break;
    }
}

void WeighingDocumentDialog::change_weight_and_time()
{
    const MessageTable &m = station_.messages;
    // A cancelled prompt is skipped; an unreadable value ends the correction.
    Dialogs::Prompt weight{m.text("M_FWEIGHT_CHANGE_WEIGHT"), m.text("M_FWEIGHT_ENTER_WEIGHT"),
                           ui->Ldisplay->text()};
    // The weight, date and time prompts run in that order. A cancelled weight still leads to the
    // date prompt. Only an accepted, readable weight sets the note and re-derives the type.
    if (dialogs_.input(this, weight)) {
        double value = 0;
        if (!parse_number(weight.text.trimmed(), &value)) {
            dialogs_.error(this, m.text("M_FWEIGHT_WRONG_WEIGHT"));
            return;
        }
        current_weight_ = value;
        set_correction_note();
        show_current_weight(true);
    }
    // Initial and Single weighings correct the time-in label; Final and Intermediate correct the
    // time-out label.
    const bool first =
        request_.mode == WeighingMode::Initial || request_.mode == WeighingMode::Single;
    QLabel *time = first ? ui->Ltimein : ui->Ltimeout;
    Dialogs::Prompt date{m.text("M_FWEIGHT_CHANGE_DATE"), m.text("M_FWEIGHT_ENTER_DATE"),
                         time->text().left(10)};
    if (dialogs_.input(this, date)) {
        QString shown;
        if (!label_with_date(time->text(), date.text, &shown)) {
            dialogs_.error(this, m.text("M_FWEIGHT_WRONG_DATE_FORMAT"));
            return;
        }
        time->setText(shown);
    }
    // This reads the label after any accepted date was written. The time prompt therefore starts
    // from the new date's label, from its twelfth character on.
    Dialogs::Prompt clock{m.text("M_FWEIGHT_CHANGE_TIME"), m.text("M_FWEIGHT_ENTER_TIME"),
                          time->text().mid(12)};
    if (dialogs_.input(this, clock)) {
        QString shown;
        if (!label_with_time(time->text(), clock.text, &shown)) {
            dialogs_.error(this, m.text("M_FWEIGHT_WRONG_TIME_FORMAT"));
            return;
        }
        time->setText(shown);
    }
}

void WeighingDocumentDialog::add_memorised_mass()
{
    const MessageTable &m = station_.messages;
    const double memo = station_.memorised_mass;
    // A memorised mass of zero counts as none.
    if (memo == 0) {
        dialogs_.warning(this, m.text("M_FWEIGHT_NO_WEIGHT_IN_MEMO"));
        return;
    }
    if (!dialogs_.confirm(this, m.text("M_FWEIGHT_CONFIRM_ADDING_WEIGHT_FROM_MEMO") +
                                    QLatin1Char(' ') + mass(memo) + QStringLiteral(" ?")))
        return;
    current_weight_ += memo;
    // Clearing the station's memorised mass means it can be added only once. For example, 14000
    // shown plus 6000 memorised gives 20000, and the memory becomes 0.
    station_.memorised_mass = 0;
    // A sum of two measured masses is not a correction: no note.
    show_current_weight(false);
}

// This is for a finished weighing: first chooses between the weigh-in mass (Lmasain2) and the
// weigh-out mass. Either way, the second mass is shown, the type is derived again from the
// difference, the net is recomputed and the correction note is set.
void WeighingDocumentDialog::change_finished_mass(bool first)
{
    const MessageTable &m = station_.messages;
    QLabel *shown = first ? ui->Lmasain2 : ui->Lmasaout2;
    Dialogs::Prompt prompt{
        m.text(first ? "M_FWEIGHT_CHANGE_WEIGHT_BEG" : "M_FWEIGHT_CHANGE_WEIGHT_END"),
        m.text("M_FWEIGHT_ENTER_WEIGHT"), shown->text()};
    if (!dialogs_.input(this, prompt))
        return;
    double value = 0;
    if (!parse_number(prompt.text.trimmed(), &value)) {
        dialogs_.error(this, m.text("M_FWEIGHT_WRONG_WEIGHT"));
        return;
    }
    if (first) {
        // The second mass is read back from its label, so the new first mass is compared with the
        // weigh-out mass as shown.
        parse_number(ui->Lmasaout2->text(), &current_weight_);
        first_mass_ = value;
        ui->Lmasain2->setText(mass(value));
    } else {
        current_weight_ = value;
    }
    set_second_mass_shown(true);
    const double diff = current_weight_ - first_mass_;
    set_type_shown(diff > 0 ? 1 : diff < 0 ? 2 : 0);
    recompute_net();
    set_correction_note();
}
