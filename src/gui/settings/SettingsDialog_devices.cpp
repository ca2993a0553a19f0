// The tabs "Czytnik kart" (sounds) and "Kamery".

#include "gui/settings/SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include "core/station/station.h"
#include "gui/devices/camera_backend.h"

namespace {

// The capture devices of the computer by name, "brak kamer" for none; a
// stored name that is not among them (a camera unplugged) stays offered and
// chosen, so that OK keeps it.
void fill_cameras(QComboBox *box, const QString &stored)
{
    box->clear();
    box->addItem(QStringLiteral("brak kamer"), QString());
    for (const QString &name : capture_device_names())
        box->addItem(name, name);
    if (stored.isEmpty())
        return;
    int index = box->findData(stored);
    if (index < 0) {
        box->addItem(stored, stored);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

} // namespace

void SettingsDialog::load_devices()
{
    const Settings &s = station_.settings;
    ui->CBcard_reader_sound_ok->setChecked(s.Czytnik_dzwiek_ok);
    ui->CBcard_reader_sound_error->setChecked(s.Czytnik_dzwiek_blad);
    ui->SEcamera_width->setValue(s.Szerokosc_okna_kamer);
    ui->CBcamera1_enabled->setChecked(s.Kamera1_wlaczona);
    ui->CBcamera2_enabled->setChecked(s.Kamera2_wlaczona);
    ui->CBcamera3_enabled->setChecked(s.Kamera3_wlaczona);
    fill_cameras(ui->CBcamera1_name, s.Kamera1_nazwa);
    fill_cameras(ui->CBcamera2_name, s.Kamera2_nazwa);
    fill_cameras(ui->CBcamera3_name, s.Kamera3_nazwa);
}

void SettingsDialog::take_devices(Settings &s) const
{
    s.Czytnik_dzwiek_ok = ui->CBcard_reader_sound_ok->isChecked();
    s.Czytnik_dzwiek_blad = ui->CBcard_reader_sound_error->isChecked();
    s.Szerokosc_okna_kamer = ui->SEcamera_width->value();
    s.Kamera1_wlaczona = ui->CBcamera1_enabled->isChecked();
    s.Kamera2_wlaczona = ui->CBcamera2_enabled->isChecked();
    s.Kamera3_wlaczona = ui->CBcamera3_enabled->isChecked();
    s.Kamera1_nazwa = ui->CBcamera1_name->currentData().toString();
    s.Kamera2_nazwa = ui->CBcamera2_name->currentData().toString();
    s.Kamera3_nazwa = ui->CBcamera3_name->currentData().toString();
}
