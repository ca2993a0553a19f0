// The tabs "Inne" (document numbering, document errors, automatic capture,
// the archive) and "Waga osiowa".

#include "gui/settings/SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/weighing/doc_counter.h"
#include "gui/settings/combo_mapping.h"

// Shows the numbering, document error, capture and axle settings. The next document number is not
// part of Settings, so it comes back through changed_next_document rather than through take_other.
void SettingsDialog::load_other()
{
    const Settings &s = station_.settings;
    // The counter is copied, so opening the window never moves the station's own counter.
    // doc_counter_load works out the number shown from the stored next number, the renumbering
    // setting and the clock's time.
    DocCounter counter = station_.document_counter;
    doc_counter_load(&counter, station_.data.nast_dok(), s.Nowa_numeracja_dokumentu_wagowego,
                     station_.clock->now());
    // Kept so that changed_next_document can tell a number the operator edited from the one that
    // was shown.
    loaded_next_document_ = counter.next;
    ui->Eweightdoc_next->setText(QString::number(counter.next));
    ui->Eweightdoc_format->setText(s.Format_dokumentu_wagowego);
    // The renumbering list uses the Position mapping both here and in take_other, and its stored
    // value also feeds doc_counter_load above.
    show_in_combo(ui->CBweightdoc_reset, ComboMapping::Position,
                  s.Nowa_numeracja_dokumentu_wagowego);
    ui->CBenable_change_weightdoc->setChecked(s.Mozliwosc_edycji_numeru_dokumentu_wagowego);
    ui->CBerror_empty_registry->setChecked(s.Blad_gdy_brak_nrrej);
    ui->CBerror_empty_material->setChecked(s.Blad_gdy_brak_material);
    ui->CBerror_empty_client->setChecked(s.Blad_gdy_brak_klient);
    show_in_combo(ui->CBexcel_version, ComboMapping::Position, s.Wersja_excel);
    show_in_combo(ui->CBcorrection_type, ComboMapping::Position, s.Typ_korekty_masy);
    ui->CBweight_in_mg->setChecked(s.Masa_w_Mg);
    ui->CBauto_car_tare->setChecked(s.Automatyczna_tara_pojazdu);

    // Masses are written with the stored number of decimal places and read back by field_number;
    // the times use HH:mm, which field_time reads back.
    ui->Eautoadd_min->setText(mass_text(s.Auto_waga_min, s.Ilosc_miejsc_dziesietnych));
    ui->Eautoadd_delta->setText(mass_text(s.Auto_waga_delta, s.Ilosc_miejsc_dziesietnych));
    ui->Eautoadd_count->setText(QString::number(s.Auto_waga_ilosc));
    ui->CBautoadd_auto_enable->setChecked(s.Auto_waga_auto_wl);
    ui->Eautoadd_auto_enable_time->setText(
        s.Auto_waga_auto_wl_czas.toString(QStringLiteral("HH:mm")));
    ui->CBautoadd_auto_disable->setChecked(s.Auto_waga_auto_wyl);
    ui->Eautoadd_auto_disable_time->setText(
        s.Auto_waga_auto_wyl_czas.toString(QStringLiteral("HH:mm")));

    ui->SEmax_wheel_delay->setValue(s.Maks_czas_miedzy_osiami);
    ui->SEmax_wheel_weight->setValue(s.Maks_masa_osi);
    ui->SEmin_wheel_weight->setValue(s.Min_masa_osi);
}

// `s` starts as the station's settings, so any field without a control on these tabs keeps its
// stored value.
void SettingsDialog::take_other(Settings &s) const
{
    s.Format_dokumentu_wagowego = ui->Eweightdoc_format->text();
    s.Nowa_numeracja_dokumentu_wagowego = taken_from_combo(
        ui->CBweightdoc_reset, ComboMapping::Position, s.Nowa_numeracja_dokumentu_wagowego);
    s.Mozliwosc_edycji_numeru_dokumentu_wagowego = ui->CBenable_change_weightdoc->isChecked();
    s.Blad_gdy_brak_nrrej = ui->CBerror_empty_registry->isChecked();
    s.Blad_gdy_brak_material = ui->CBerror_empty_material->isChecked();
    s.Blad_gdy_brak_klient = ui->CBerror_empty_client->isChecked();
    s.Wersja_excel = taken_from_combo(ui->CBexcel_version, ComboMapping::Position, s.Wersja_excel);
    s.Typ_korekty_masy =
        taken_from_combo(ui->CBcorrection_type, ComboMapping::Position, s.Typ_korekty_masy);
    s.Masa_w_Mg = ui->CBweight_in_mg->isChecked();
    s.Automatyczna_tara_pojazdu = ui->CBauto_car_tare->isChecked();

    // The fields passed their checks on the way to OK.
    s.Auto_waga_min = field_number(ui->Eautoadd_min->text());
    s.Auto_waga_delta = field_number(ui->Eautoadd_delta->text());
    s.Auto_waga_ilosc = field_int(ui->Eautoadd_count->text());
    s.Auto_waga_auto_wl = ui->CBautoadd_auto_enable->isChecked();
    s.Auto_waga_auto_wl_czas = field_time(ui->Eautoadd_auto_enable_time->text());
    s.Auto_waga_auto_wyl = ui->CBautoadd_auto_disable->isChecked();
    s.Auto_waga_auto_wyl_czas = field_time(ui->Eautoadd_auto_disable_time->text());

    // The axle limits come straight from spin boxes, whose ranges bound the values that get
    // stored.
    s.Maks_czas_miedzy_osiami = ui->SEmax_wheel_delay->value();
    s.Maks_masa_osi = ui->SEmax_wheel_weight->value();
    s.Min_masa_osi = ui->SEmin_wheel_weight->value();
}

std::optional<int> SettingsDialog::changed_next_document() const
{
    // Say the loaded number was 57: a field showing 57 gives nullopt and 60 gives 60. Any text
    // that field_int reads as a number below 1 also gives nullopt, so no change is reported.
    const int next = field_int(ui->Eweightdoc_next->text());
    if (next < 1 || next == loaded_next_document_)
        return std::nullopt;
    return next;
}
