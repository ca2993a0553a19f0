/*
 * Records the peak load of each axle as a vehicle crosses the scale, moving from Ready through
 * InProgress to Finished. A steady reading below Min_masa_osi arms the next axle. The next steady
 * reading above that minimum appends a row, and higher readings after it raise that row. tick
 * finishes the session when no axle reading has come for Maks_czas_miedzy_osiami seconds. discard
 * clears the rows and returns to Ready, which re-arms the session.
 */
#include "core/scale/axle_weighing.h"

#include "core/scale/weight_text.h"
#include "core/station/station.h"
#include "core/store/texts.h"

namespace {

// Min_masa_osi and Maks_masa_osi are kilograms whatever the display shows.
double in_kilograms(double load, const Station &station)
{
    // With Masa_w_Mg set, a display load of 8.5 is compared as 8500 kg.
    return station.settings.Masa_w_Mg ? load * 1000 : load;
}

} // namespace

QString axle_mass_text(double load, const Station &station)
{
    return mass_text(load, station.settings.Ilosc_miejsc_dziesietnych);
}

AxleSession::AxleSession(Station &station, QObject *parent) : QObject(parent), station_(station) {}

bool AxleSession::axle_reading(const QString &reading, bool steady)
{
    if (state_ == State::Finished)
        return false;
    double load = 0;
    if (!parse_number(reading, &load)) {
        show_current(kWeightError);
        return false;
    }
    show_current(reading);
    if (!steady)
        return false;
    // A steady reading below the minimum marks the gap between axles and arms the next row.
    if (in_kilograms(load, station_) < station_.settings.Min_masa_osi) {
        armed_ = true;
        return false;
    }
    // Every steady reading at or above the minimum restarts the idle timer, even one that changes
    // no row.
    last_axle_ms_ = station_.monotonic->ms();
    if (state_ == State::Ready)
        set_state(State::InProgress);
    if (armed_) {
        // A ninth axle is left out; the next axle stays armed, so its
        // readings never raise the eighth axle's peak either.
        if (rows_.size() >= AxleLoads::kMaxAxles)
            return false;
        armed_ = false;
        rows_.append({load, icon_for(load)});
    } else if (!rows_.isEmpty() && load > rows_.last().load) {
        rows_.last() = {load, icon_for(load)};
    } else {
        return false;
    }
    // The signal carries the index of the changed row, while discard sends -1 for all rows.
    emit rows_changed(int(rows_.size()) - 1);
    return true;
}

void AxleSession::reading_lost(const QString &text)
{
    show_current(text);
}

bool AxleSession::finish()
{
    if (state_ != State::InProgress)
        return false;
    set_state(State::Finished);
    return true;
}

void AxleSession::discard()
{
    rows_.clear();
    used_ = false;
    last_axle_ms_.reset();
    emit rows_changed(-1);
    set_state(State::Ready);
}

bool AxleSession::tick()
{
    if (state_ != State::InProgress || !last_axle_ms_)
        return false;
    const qint64 waited = station_.monotonic->ms() - *last_axle_ms_;
    // With Maks_czas_miedzy_osiami at 5, the first tick at least 5000 ms after the last axle
    // reading finishes the session.
    if (waited < qint64(station_.settings.Maks_czas_miedzy_osiami) * 1000)
        return false;
    set_state(State::Finished);
    return true;
}

bool AxleSession::set_limit_text(const QString &input)
{
    // The operator may type "." for the decimal separator; either way only
    // a whole number passes.
    QString text = input.trimmed();
    text.replace(QLatin1Char('.'), station_.decimal_separator);
    bool whole = !text.isEmpty();
    for (int i = 0; i < text.size() && whole; ++i)
        whole = text[i].isDigit() || (i == 0 && (text[i] == '-' || text[i] == '+'));
    bool ok = false;
    const int limit = whole ? text.toInt(&ok) : 0;
    if (!ok || limit < 0 || limit > 10000)
        return false;
    station_.settings.Maks_masa_osi = limit;
    emit limit_changed(limit);
    return true;
}

double AxleSession::sum() const
{
    double total = 0;
    for (const Row &row : rows_)
        total += row.load;
    return total;
}

QString AxleSession::sum_text() const
{
    return axle_mass_text(sum(), station_);
}

void AxleSession::mark_used()
{
    // used_ is set once per finished session and cleared again by set_state(Finished).
    if (state_ == State::Finished && !used_) {
        used_ = true;
        emit state_changed(state_);
    }
}

AxleLoads AxleSession::loads() const
{
    AxleLoads out;
    out.limit = station_.settings.Maks_masa_osi;
    for (const Row &row : rows_)
        out.loads.append(row.load);
    return out;
}

void AxleSession::set_state(State state)
{
    if (state == State::Ready)
        armed_ = true;
    if (state == State::Finished)
        used_ = false;
    state_ = state;
    emit state_changed(state);
}

int AxleSession::icon_for(double load) const
{
    return in_kilograms(load, station_) > station_.settings.Maks_masa_osi ? kIconOverloaded
                                                                          : kIconWithinLimit;
}

void AxleSession::show_current(const QString &text)
{
    current_ = text;
    emit current_changed(text);
}
