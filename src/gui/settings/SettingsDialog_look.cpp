// The tabs "Wygląd" (the main window's lists) and "Uprawnienia".

#include "gui/settings/SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include "core/settings/config_file.h"
#include "core/station/station.h"
#include "gui/settings/combo_mapping.h"

// Puts the stored look and permission settings into the controls. take_look reads them back with
// the same mapping and number list for each list, so a value that one of the items shows survives
// an unchanged OK.
void SettingsDialog::load_look()
{
    const Settings &s = station_.settings;
    // konfig.ini accepts 16 for the finished list as well; offering it keeps
    // a stored 16 from being lost on OK.
    if (ui->CBfontsize_lvlast->count() == 0) {
        // Only the finished list's count is tested, so all three size lists are filled once, on
        // the first load, and later loads only move their selection.
        fill_numbers(ui->CBfontsize_lvlast, finished_list_font_sizes());
        fill_numbers(ui->CBfontsize_lvsite, open_list_font_sizes());
        fill_numbers(ui->CBfontsize_lvobsmat, observed_list_font_sizes());
    }
    // A stored size that is missing from the number list leaves the selection where it was. On the
    // first load that is the first item, since filling a QComboBox chooses its first item, and OK
    // then stores that item's size.
    show_in_combo(ui->CBfontsize_lvlast, ComboMapping::Number,
                  s.Rozmiar_czcionki_tabeli_wazen_zakon, finished_list_font_sizes());
    show_in_combo(ui->CBsorttype_lvlast, ComboMapping::Position,
                  s.Sortowanie_tabeli_wazen_zakonczonych);
    ui->SEnumoflast_rows->setValue(s.Ilosc_wazen_zakonczonych);
    ui->CBlast_weight_today->setChecked(s.Wazenia_zakonczone_tylko_dzisiejsze);
    show_in_combo(ui->CBfontsize_lvsite, ComboMapping::Number, s.Rozmiar_czcionki_tabeli_wazen_pocz,
                  open_list_font_sizes());
    show_in_combo(ui->CBsorttype_lvsite, ComboMapping::Position,
                  s.Sortowanie_tabeli_wazen_poczatkowych);
    ui->CBobserve_material->setChecked(s.Pokaz_materialy_obserwowane);
    show_in_combo(ui->CBfontsize_lvobsmat, ComboMapping::Number,
                  s.Rozmiar_czcionki_tabeli_mat_obserw, observed_list_font_sizes());
    // The first item is 1 (initial weighing shows the empty vehicle).
    ui->CBweightpic_first_empty->setCurrentIndex(s.Rysunki_wazen ? 0 : 1);
    ui->CBrunmaximized->setChecked(s.Tryb_pelnoekranowy);
    // A decimal count chosen here takes effect only after OK, because load_other formats its
    // masses with the stored count.
    show_in_combo(ui->CBnum_of_frac, ComboMapping::Position, s.Ilosc_miejsc_dziesietnych);

    ui->CBadmin_delete_weight->setChecked(s.Tylko_admin_usuwa_wazenia_poczatkowe);
    ui->CBadmin_delete_weight_last->setChecked(s.Tylko_admin_usuwa_wazenia_zakonczone);
    ui->CBadmin_edit_weight_last->setChecked(s.Tylko_admin_edytuje_wazenia_zakonczone);
    ui->CBadmin_change_client->setChecked(s.Tylko_admin_edytuje_klientow);
    ui->CBadmin_change_material->setChecked(s.Tylko_admin_edytuje_materialy);
    ui->CBadmin_change_weight->setChecked(s.Tylko_admin_edytuje_mase);
}

void SettingsDialog::take_look(Settings &s) const
{
    // Each list passes the field's own value as `current`, and `s` starts as the station's
    // settings, so a list with nothing chosen (index -1) keeps the stored value.
    s.Rozmiar_czcionki_tabeli_wazen_zakon =
        taken_from_combo(ui->CBfontsize_lvlast, ComboMapping::Number,
                         s.Rozmiar_czcionki_tabeli_wazen_zakon, finished_list_font_sizes());
    s.Sortowanie_tabeli_wazen_zakonczonych = taken_from_combo(
        ui->CBsorttype_lvlast, ComboMapping::Position, s.Sortowanie_tabeli_wazen_zakonczonych);
    s.Ilosc_wazen_zakonczonych = ui->SEnumoflast_rows->value();
    s.Wazenia_zakonczone_tylko_dzisiejsze = ui->CBlast_weight_today->isChecked();
    s.Rozmiar_czcionki_tabeli_wazen_pocz =
        taken_from_combo(ui->CBfontsize_lvsite, ComboMapping::Number,
                         s.Rozmiar_czcionki_tabeli_wazen_pocz, open_list_font_sizes());
    s.Sortowanie_tabeli_wazen_poczatkowych = taken_from_combo(
        ui->CBsorttype_lvsite, ComboMapping::Position, s.Sortowanie_tabeli_wazen_poczatkowych);
    s.Pokaz_materialy_obserwowane = ui->CBobserve_material->isChecked();
    s.Rozmiar_czcionki_tabeli_mat_obserw =
        taken_from_combo(ui->CBfontsize_lvobsmat, ComboMapping::Number,
                         s.Rozmiar_czcionki_tabeli_mat_obserw, observed_list_font_sizes());
    // Item 0 stands for true, the inverse of the choice made in load_look.
    s.Rysunki_wazen = ui->CBweightpic_first_empty->currentIndex() == 0;
    s.Tryb_pelnoekranowy = ui->CBrunmaximized->isChecked();
    s.Ilosc_miejsc_dziesietnych =
        taken_from_combo(ui->CBnum_of_frac, ComboMapping::Position, s.Ilosc_miejsc_dziesietnych);

    // The permission boxes map one to one onto their flags, and an unchecked box stores false.
    s.Tylko_admin_usuwa_wazenia_poczatkowe = ui->CBadmin_delete_weight->isChecked();
    s.Tylko_admin_usuwa_wazenia_zakonczone = ui->CBadmin_delete_weight_last->isChecked();
    s.Tylko_admin_edytuje_wazenia_zakonczone = ui->CBadmin_edit_weight_last->isChecked();
    s.Tylko_admin_edytuje_klientow = ui->CBadmin_change_client->isChecked();
    s.Tylko_admin_edytuje_materialy = ui->CBadmin_change_material->isChecked();
    s.Tylko_admin_edytuje_mase = ui->CBadmin_change_weight->isChecked();
}
