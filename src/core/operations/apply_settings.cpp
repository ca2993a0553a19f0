#include "core/operations/apply_settings.h"
#include "core/operations/operations.h"

#include "core/settings/config_file.h"
#include "core/store/data_operation.h"
#include "core/weighing/doc_counter.h"

namespace {

void run(const std::function<void()> &step)
{
    if (step)
        step();
}

} // namespace

Result set_next_document_number(Station &station, int next)
{
    DataOperation op(station.data.dir, QStringLiteral("numer następnego dokumentu"));
    if (!op.ready())
        return Result::failed(op.error());
    DocCounter counter;
    counter.next = next;
    if (Result saved = doc_counter_save(counter, station.data.nast_dok(), station.clock->now());
        !saved.ok())
        return saved;
    if (Result committed = op.commit(); !committed.ok())
        return committed;
    station.document_counter = counter;
    return Result::done(1);
}

SettingsApplied apply_settings(Station &station, const Settings &taken,
                               std::optional<int> changed_next_document,
                               const SettingsApplySteps &steps)
{
    run(steps.close_ports);
    station.settings = taken;
    run(steps.show_ticket_printer);
    run(steps.release_picked_weighing);
    run(steps.refresh_main_window);
    SettingsApplied applied;
    if (changed_next_document)
        applied.counter = set_next_document_number(station, *changed_next_document);
    // Under the folder's lock like every other change of the folder: two
    // stations saving their settings at once come one after the other.
    applied.config =
        run_data_operation(station.data.dir, QStringLiteral("zapis ustawień"), DataChange::OneFile,
                           [&] { return config_save(station.settings, station.data.konfig()); });
    // The station works by the settings taken whether or not konfig.ini
    // could keep them, so what shows by them follows in either case.
    station.changes->announce(DataKind::Settings);
    return applied;
}
