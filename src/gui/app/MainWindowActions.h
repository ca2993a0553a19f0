#pragma once

#include "core/store/result.h"
#include "core/weighing/weighing_change.h"
#include "core/weighing/weighing_form.h"

#include <QObject>
#include <QString>

#include <functional>

struct Station;
class Dialogs;
class MainListsView;
class WeighingDocumentDialog;
class QWidget;

// The weighing buttons of the main window and the edit and delete buttons
// beside its lists: each checks what it needs, hands the weighing to the
// weighing document and finishes the main window's part afterwards.
class MainWindowActions : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        Station &station;
        Dialogs &dialogs;
        QWidget *window;
        MainListsView &lists;
        // The weighing document, made at its first use.
        std::function<WeighingDocumentDialog &()> document;
        std::function<QString()> display_text; // the live weight as shown
        std::function<bool()> weight_steady;   // whether a weighing may take it
        std::function<QString()> unit_text;    // the unit label beside it
        // The picked captured weighing's time (empty: none), and its release
        // after a weighing took it.
        std::function<QString()> picked_capture_time;
        std::function<void()> release_capture;
        // The axles whose sum the display shows, finished and not yet
        // weighed; empty when the weight is not an axle sum.
        std::function<AxleLoads()> axle_loads;
        // The remote log's events of the initial and final weighings
        // (event id, info, value); may be empty.
        std::function<void(int event_id, const QString &info, double value)> remote_event = {};
        // The trade rules of the indicator's data plate: why they refuse the
        // shown mass (empty: allowed; `next_vehicle` for a weighing that
        // starts another document), the note that a weighing was stored with
        // the vehicle on the scale, and which rules held, for the journal.
        std::function<QString(double mass, bool next_vehicle)> weight_refusal = {};
        std::function<void(double mass)> vehicle_stored = {};
        std::function<QString()> scale_rules = {};
        // The registration a lane's camera read for the truck now on the
        // platform; empty (or unset) when none.
        std::function<QString()> plate_read = {};
        // Told inside the operation that deletes a finished weighing (the
        // outlets' hook); may be empty.
        std::function<Result(const w_record &record, WeighingChange change)> within_change = {};
    };

    explicit MainWindowActions(Context context, QObject *parent = nullptr);

    void initial_weighing();      // BBweight1
    void final_weighing();        // BBweight2
    void intermediate_weighing(); // BBweight_middle
    void single_weighing();       // BBweight_single
    void edit_open();             // BBedit_site, double click on LVsite
    void delete_open();           // SBdel_site
    void delete_finished();       // SBdel_last
    void edit_finished();         // SBedit_last
    void store_vehicle_tare();    // BBweight_car_tare
    void memorise_mass();         // BBweight_memo

    double memorised_mass() const;

private:
    // The trade rules allow the weighing to take `mass`; says why not.
    bool rules_allow(double mass, bool next_vehicle);
    void note_vehicle(double mass);
    // The display shows a weight, and a steady one.
    bool display_check();
    bool read_mass(const QString &prefix, double *mass);
    QString weighing_time() const;
    // What the weighing document is opened with; `open_row` names the open
    // weighing chosen in the list (-1: none).
    WeighingRequest request(WeighingMode mode, double mass, int open_row = -1) const;
    // An initial or single weighing: a new document number, advanced on OK.
    bool new_document(WeighingMode mode, const QString &prefix);
    int selected_open_row(bool pick_only_row);
    // The selected finished row, or -1 after telling the operator none is.
    int selected_finished_row();
    bool load_counter();
    void release_capture();
    void remote_event(int event_id, const QString &info, double value) const;

    Context c_;
};
