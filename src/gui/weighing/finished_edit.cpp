#include "gui/weighing/finished_edit.h"

#include "core/settings/operator_rights.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "gui/app/Dialogs.h"

bool ask_to_edit_finished(Station &station, Dialogs &dialogs, QWidget *parent,
                          const FinishedWeighingKey &key, const QString &second_mass_text,
                          WeighingRequest *request, bool *gone)
{
    const MessageTable &m = station.messages;
    const QChar cr = QLatin1Char('\r');
    if (gone)
        *gone = false;
    // The buttons are hidden from an operator without the right; this holds
    // for any road that reaches the edit all the same.
    if (!operator_rights(station.operator_name, station.settings).edit_finished) {
        dialogs.error(parent, m.text("M_FMAIN_EDIT_FINISHED_ADMIN_ONLY"));
        return false;
    }
    const StoredWeighing stored = load_finished_weighing(station, key);
    if (stored.result.status == Result::Gone) {
        dialogs.error(parent, weighing_gone_text(station, key));
        if (gone)
            *gone = true;
        return false;
    }
    if (!stored.result.ok()) {
        dialogs.error(parent, m.text(stored.result.error));
        return false;
    }
    // Its portions were booked and printed one by one; an edit of the
    // summary alone would no longer agree with them.
    if (stored.entry_count > 0) {
        dialogs.error(parent, m.text("M_FMAIN_CANT_EDIT_MULTIPLE_WEIGHTING"));
        return false;
    }
    if (!dialogs.confirm(parent, m.text("M_FMAIN_CONFIRM_EDIT_FINNISHED_WEIGHT1") + cr +
                                     m.text("M_FMAIN_CONFIRM_EDIT_FINNISHED_WEIGHT2") +
                                     QLatin1Char(' ') + key.weight_doc + cr +
                                     m.text("M_FMAIN_CONFIRM_EDIT_FINNISHED_WEIGHT3") +
                                     QLatin1Char(' ') + key.time_in))
        return false;
    double second = 0;
    if (!parse_number(second_mass_text, &second)) {
        dialogs.warning(parent, QString::fromUtf8("Błąd odczytu ważenia końcowego!"));
        return false;
    }
    WeighingRequest &r = *request;
    r.mode = WeighingMode::EditFinished;
    r.current_weight = second;
    r.display_text = second_mass_text;
    r.operator_name = station.operator_name;
    r.finished = key;
    return true;
}
