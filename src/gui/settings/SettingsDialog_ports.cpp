// The ports of the indicators, the ticket printer, the card reader and the
// remote display: one port group and one rate group each.

#include "gui/settings/SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include "core/settings/config_file.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/settings/SettingsDialog_groups.h"

namespace {

// Builds the rate labels in serial_rates() order, the same order load_rate and take_rate index
// into through combo_index and combo_value.
QStringList rate_items()
{
    QStringList items;
    for (int rate : serial_rates())
        items << QString::number(rate);
    return items;
}

// has_off must match the group's items. Indicator 1 is built from port_items(false) and the other
// four from port_items(true), and port_index is told the same.
void load_port(RadioGroup *group, int port, bool has_off)
{
    group->set_index(port_index(port, has_off));
}

// Every rate konfig.ini accepts is offered, so a stored rate is saved as
// it was read.
void load_rate(RadioGroup *group, int rate)
{
    group->set_index(combo_index(ComboMapping::Number, rate, group->count(), serial_rates()));
}

// An index of -1 (nothing chosen) leaves the stored port as it was; take_rate treats rates the
// same way.
void take_port(const RadioGroup *group, int *port)
{
    if (group->index() >= 0)
        *port = port_at(group->index());
}

void take_rate(const RadioGroup *group, int *rate)
{
    if (group->index() >= 0)
        *rate = combo_value(ComboMapping::Number, group->index(), serial_rates());
}

} // namespace

// Indicator 1's port group gets no off item, so it can never be switched off, which check_ports
// relies on. Only the five port groups run check_ports when chosen; a change of rate runs no
// check.
void SettingsDialog::build_groups()
{
    groups_ = std::make_unique<PortGroups>();
    PortGroups &g = *groups_;
    // One list of labels serves all five rate groups.
    const QStringList rates = rate_items();
    g.indicator1_port = new RadioGroup(ui->RGcomport_port, port_items(false), 8);
    g.indicator1_rate = new RadioGroup(ui->RGcomport_baudrate, rates, 7);
    g.indicator2_port = new RadioGroup(ui->RGcomport2_port, port_items(true), 9, true);
    g.indicator2_rate = new RadioGroup(ui->RGcomport2_baudrate, rates, 7);
    g.printer_port = new RadioGroup(ui->RGcomportprinter_port, port_items(true), 9, true);
    g.printer_rate = new RadioGroup(ui->RGcomportprinter_baudrate, rates, 7);
    g.reader_port = new RadioGroup(ui->RGcard_reader_port, port_items(true), 9, true);
    g.reader_rate = new RadioGroup(ui->RGcard_reader_baudrate, rates, 7);
    g.display_port = new RadioGroup(ui->RGdisplay_port, port_items(true), 9, true);
    g.display_rate = new RadioGroup(ui->RGdisplay_baudrate, rates, 7);
    for (RadioGroup *port :
         {g.indicator1_port, g.indicator2_port, g.printer_port, g.reader_port, g.display_port})
        connect(port, &RadioGroup::chosen, this, &SettingsDialog::check_ports);
}

void SettingsDialog::load_ports()
{
    const Settings &s = station_.settings;
    PortGroups &g = *groups_;
    load_port(g.indicator1_port, s.Numer_portu, false);
    load_rate(g.indicator1_rate, s.Predkosc_transmisji);
    load_port(g.indicator2_port, s.Numer_portu2, true);
    load_rate(g.indicator2_rate, s.Predkosc_transmisji2);
    load_port(g.printer_port, s.Numer_portu_drukarki, true);
    load_rate(g.printer_rate, s.Predkosc_transmisji_drukarki);
    load_port(g.reader_port, s.Numer_portu_czytnika_kart, true);
    load_rate(g.reader_rate, s.Predkosc_transmisji_czytnika_kart);
    load_port(g.display_port, s.Numer_portu_wyswietlacz, true);
    load_rate(g.display_rate, s.Predkosc_transmisji_wyswietlacz);
    ui->SErs_delay->setValue(s.Czas_reakcji_opoznienie);
    ui->CBno_transmit0->setChecked(s.Wyswietl_0_gdy_brak_polaczenia);
}

// Reads the groups in the same order load_ports writes them. It is also the first step of
// check_ports, which runs it on a copy.
void SettingsDialog::take_ports(Settings &s) const
{
    const PortGroups &g = *groups_;
    take_port(g.indicator1_port, &s.Numer_portu);
    take_rate(g.indicator1_rate, &s.Predkosc_transmisji);
    take_port(g.indicator2_port, &s.Numer_portu2);
    take_rate(g.indicator2_rate, &s.Predkosc_transmisji2);
    take_port(g.printer_port, &s.Numer_portu_drukarki);
    take_rate(g.printer_rate, &s.Predkosc_transmisji_drukarki);
    take_port(g.reader_port, &s.Numer_portu_czytnika_kart);
    take_rate(g.reader_rate, &s.Predkosc_transmisji_czytnika_kart);
    take_port(g.display_port, &s.Numer_portu_wyswietlacz);
    take_rate(g.display_rate, &s.Predkosc_transmisji_wyswietlacz);
    s.Czas_reakcji_opoznienie = ui->SErs_delay->value();
    s.Wyswietl_0_gdy_brak_polaczenia = ui->CBno_transmit0->isChecked();
}

// Each choice of a port runs this check. The ports as chosen go to resolve_port_conflicts, and for
// each conflict it reports, an error box is shown and the device it names is set to its off item.
void SettingsDialog::check_ports()
{
    // A copy of the station's settings, so checking never changes them; only the five port numbers
    // taken from it are used.
    Settings chosen = station_.settings;
    take_ports(chosen);
    PortChoices ports{chosen.Numer_portu, chosen.Numer_portu2, chosen.Numer_portu_drukarki,
                      chosen.Numer_portu_czytnika_kart, chosen.Numer_portu_wyswietlacz};
    // The groups are then set from each conflict's switched_off field, not read back from `ports`.
    const QList<PortConflict> conflicts = resolve_port_conflicts(&ports, station_.messages);
    for (const PortConflict &c : conflicts) {
        dialogs_.error(this, c.message);
        RadioGroup *group = nullptr;
        switch (c.switched_off) {
        case PortDevice::Indicator1:
            break; // never gives way
        case PortDevice::Indicator2:
            group = groups_->indicator2_port;
            break;
        case PortDevice::TicketPrinter:
            group = groups_->printer_port;
            break;
        case PortDevice::CardReader:
            group = groups_->reader_port;
            break;
        case PortDevice::Display:
            group = groups_->display_port;
            break;
        }
        // Indicator 1 leaves `group` null, so its port is never reset; each of the others goes to
        // the item for kNoPort.
        if (group)
            group->set_index(port_index(Settings::kNoPort, true));
    }
}
