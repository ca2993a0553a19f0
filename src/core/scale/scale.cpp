#include "core/scale/scale.h"

#include "core/store/texts.h"

#include "core/station/station.h"

#include <QDebug>

namespace {

LiveScale::SourceState source_state_of(const SerialLink &link)
{
    switch (link.state()) {
    case SerialLink::State::Unused:
        return LiveScale::SourceState::Unused;
    case SerialLink::State::Open:
        return LiveScale::SourceState::Open;
    case SerialLink::State::Failed:
    case SerialLink::State::Lost:
        break;
    }
    return LiveScale::SourceState::Down;
}

} // namespace

void show_weight_file_reading(LiveScale &live, const WeightFileReader::Reading &reading,
                              bool *stale_shown)
{
    if (reading.stale) {
        if (!*stale_shown)
            live.source_lost();
        *stale_shown = true;
        return;
    }
    *stale_shown = false;
    if (!reading.line.isEmpty()) {
        live.parse_frame(reading.line, Indicator::One);
        live.clear_assembly();
    }
}

Scale::Scale(Station &station, CaptureStore store, QObject *parent)
    : QObject(parent), station_(station), port_log_(), card_reader_log_(),
      live_(station, port_log_), capture_(station, std::move(store)), writer_(station.data.rs()),
      reader_(station.data.rs())
{
    indicator1_.setObjectName(QStringLiteral("ComPortDriver"));
    indicator2_.setObjectName(QStringLiteral("ComPortDriver2"));
    display_.setObjectName(QStringLiteral("ComPortDriverd"));
    printer_.setObjectName(QStringLiteral("ComPortPrinter"));
    card_reader_.setObjectName(QStringLiteral("ComPortCardReader"));

    live_.set_query_port(&indicator1_);
    connect(&indicator1_, &SerialLink::received, this,
            [this](const QByteArray &bytes) { on_received(Indicator::One, bytes); });
    connect(&indicator2_, &SerialLink::received, this,
            [this](const QByteArray &bytes) { on_received(Indicator::Two, bytes); });
    connect(&indicator1_, &SerialLink::state_changed, this,
            [this] { on_link_state(Indicator::One); });
    connect(&indicator2_, &SerialLink::state_changed, this,
            [this] { on_link_state(Indicator::Two); });
    // A station that shows another station's indicator from the weight file
    // leaves the capturing to that station: the same truck must not be
    // written twice into the shared file.
    connect(&live_, &LiveScale::weight_published, this, [this](const QString &text) {
        if (!reads_weight_file_)
            capture_.capture_feed(text);
    });
    capture_.allowed = [this](double mass) {
        return live_.refusal(mass, true) == ScaleRules::Refusal::None;
    };
    capture_.vehicle_captured = [this](double mass) { live_.vehicle_stored(mass); };
    connect(&live_, &LiveScale::frame_assembled, this,
            [this](const QString &frame, Indicator indicator) {
                if (writes_weight_file_ && indicator == Indicator::One)
                    writer_.note_frame(frame);
            });
}

void Scale::on_received(Indicator indicator, const QByteArray &bytes)
{
    // The bytes of the indicator that is not the source are dropped rather
    // than left in the port: they would pile up for as long as the other
    // indicator is selected and come back as stale frames on a switch.
    if (live_.selected() != indicator)
        return;
    live_.frame_assembler_feed(bytes.constData(), bytes.size(), indicator);
    // The remote display gets indicator 1's raw stream, frame delimiters and
    // all; it finds its way back at the next STX after a dropped chunk. A
    // display that does not read gets no more than the backlog: a large chunk
    // is cut to the room left, so the backlog never grows past it.
    if (indicator == Indicator::One && display_.is_open()) {
        const qint64 room = kMaxDisplayBacklog - display_.pending_output();
        if (room > 0)
            display_.write(room < bytes.size() ? bytes.left(room) : bytes);
    }
}

void Scale::on_link_state(Indicator indicator)
{
    live_.set_source_state(indicator, source_state_of(indicator_port(indicator)));
    emit indicator_status_changed(indicator, indicator_status(indicator));
}

void Scale::open_ports(const StationFile &station_file)
{
    const Settings &s = station_.settings;
    live_.configure_query(s.Czas_reakcji_opoznienie);
    live_.set_steady_frames(station_file.steady_frames);
    live_.set_scale_data(Indicator::One, station_file.scale_data[0]);
    live_.set_scale_data(Indicator::Two, station_file.scale_data[1]);
    live_.set_axle_indicator(station_file.axle_indicator == 0
                                 ? std::nullopt
                                 : std::optional(Indicator(station_file.axle_indicator)));

    reads_weight_file_ = station_file.read_weight_from_file;
    // A station that shows another one's indicator 1 takes it from the file
    // only: its own port 1 stays closed, and it never writes the file back.
    writes_weight_file_ = !reads_weight_file_ && station_file.write_weight_file;
    reader_.reset();
    reader_stale_shown_ = false;
    reader_status_.clear();

    auto open = [&](SerialLink &link, int com, int rate) {
        link.open(com, rate, station_file.device_for(com));
    };
    if (reads_weight_file_)
        indicator1_.close();
    else
        open(indicator1_, s.Numer_portu, s.Predkosc_transmisji);
    open(indicator2_, s.Numer_portu2, s.Predkosc_transmisji2);
    open(display_, s.Numer_portu_wyswietlacz, s.Predkosc_transmisji_wyswietlacz);
    open(printer_, s.Numer_portu_drukarki, s.Predkosc_transmisji_drukarki);
    open(card_reader_, s.Numer_portu_czytnika_kart, s.Predkosc_transmisji_czytnika_kart);

    // The selector is offered only while indicator 2 has a port; without one
    // indicator 1 is the source again.
    if (s.Numer_portu2 == Settings::kNoPort && live_.selected() == Indicator::Two)
        live_.select_indicator(Indicator::One);

    // Unchanged states send no signal of their own; the window's status
    // panels must follow the new settings anyway.
    emit indicator_status_changed(Indicator::One, indicator_status(Indicator::One));
    emit indicator_status_changed(Indicator::Two, indicator_status(Indicator::Two));
}

void Scale::open_ports()
{
    QStringList skipped;
    const StationFile station_file = StationFile::load(StationFile::default_path(), &skipped);
    // Whoever set up the station reads these in the journal.
    for (const QString &line : skipped)
        qWarning().noquote() << "waga: wiersz pominięty w pliku stanowiska:" << line;
    open_ports(station_file);
}

void Scale::close_all_ports()
{
    for (SerialLink *link : {&indicator1_, &indicator2_, &display_, &printer_, &card_reader_})
        link->close();
}

void Scale::pick_capture(const CapturedRow &row)
{
    capture_.set_picked(row);
    live_.pick(row.mass);
}

void Scale::unpick_capture()
{
    capture_.set_picked({});
    live_.unpick();
}

void Scale::activate()
{
    live_.activate();
}

void Scale::tick_com_port()
{
    live_.tick();
    for (SerialLink *link : {&indicator1_, &indicator2_, &display_, &printer_, &card_reader_})
        link->tick();
    if (writes_weight_file_) {
        // The simulation stands in for an indicator, which sends its weight
        // over and over: the file is kept as fresh as an indicator keeps it,
        // so that the other stations and the page of `waga serve` show it.
        if (live_.shows_simulation())
            writer_.note_frame(
                mass_text(live_.simulated_weight(), station_.settings.Ilosc_miejsc_dziesietnych));
        writer_.tick();
    }
}

void Scale::tick_weight_file()
{
    if (!reads_weight_file_)
        return;
    const WeightFileReader::Reading reading = reader_.tick();
    set_reader_status(reading.read_ok ? QStringLiteral("<serwer>")
                                      : QStringLiteral("błąd odczytu pliku"));
    show_weight_file_reading(live_, reading, &reader_stale_shown_);
}

void Scale::set_reader_status(const QString &text)
{
    if (text == reader_status_)
        return;
    reader_status_ = text;
    emit indicator_status_changed(Indicator::One, text);
}

bool Scale::simulates() const
{
    return indicator1_.state() == SerialLink::State::Unused &&
           indicator2_.state() == SerialLink::State::Unused && !reads_weight_file_;
}

QString Scale::indicator_status(Indicator indicator) const
{
    if (indicator == Indicator::One) {
        if (reads_weight_file_ && !reader_status_.isEmpty())
            return reader_status_;
        if (indicator1_.state() == SerialLink::State::Unused)
            return station_.messages.text("M_FMAIN_SIMULATION");
        return indicator1_.status_text();
    }
    return indicator2_.status_text();
}
