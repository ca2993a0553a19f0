#pragma once

#include "core/operations/queries.h"
#include "core/operations/store_weighing.h"
#include "core/weighing/weighing_form.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class WeighingDocumentDialog;
}

struct Station;
class Dialogs;
class QComboBox;
class QLineEdit;
class SuggestionList;
class EscapeGuard;
class ClientListWindow;
class MaterialListWindow;
class MaterialTableDialog;
class BdoLink;
class BdoCardPanel;
struct BdoCard;

// The weighing document: every weighing is completed and stored here. The
// main window prepares it for one weighing and shows it modally; OK stores
// (see store_weighing), "Anuluj" leaves everything as it was.
class WeighingDocumentDialog : public QDialog
{
    Q_OBJECT
public:
    WeighingDocumentDialog(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~WeighingDocumentDialog() override;

    // The printouts, from the main window.
    void set_hooks(StoreHooks hooks) { hooks_ = std::move(hooks); }
    // "Zmień masę i czas" and the changes of a finished weighing's masses, as
    // the operator's rights allow.
    void set_mass_change_allowed(bool allowed);
    // The windows the "Wybierz" buttons pick clients, carriers and materials from.
    void set_pickers(ClientListWindow *clients, MaterialListWindow *materials);

    // The station's link to the waste database; the weigh-out of a waste
    // material then shows its transfer card to confirm. Null: none.
    void set_bdo(BdoLink *link) { bdo_ = link; }
    // The card chosen for the weighing stored by the last OK.
    std::optional<BdoCard> bdo_card() const;

    // Fills every control for one weighing. False when the weighing to
    // finish or edit is no longer stored (the operator has been told).
    bool prepare(const WeighingRequest &request);

    // What the document was last prepared for.
    WeighingMode mode() const { return request_.mode; }
    // The controls as texts, as storing takes them.
    WeighingForm form() const;
    // What was stored by the last OK.
    const StoreResult &store_result() const { return result_; }

public slots:
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lay_out_for_mode();
    void fill_new();
    void fill_from_stored(const WeighingForm &stored);
    QString gone_text() const;
    void fill_word_lists();
    void fill_registration_list(const QString &prefix);
    void fill_trailer_list(const QString &prefix);
    void registration_left();
    void trailer_left();
    void set_type_shown(int type);
    void set_second_mass_shown(bool shown);
    QString mass(double v) const;
    void recompute_net();
    void recompute_money();
    void refuse_non_numbers(QLineEdit *edit, const char *message);
    void price_left();
    void deduction_left();
    void change_tare();
    void take_vehicle_tare();
    void set_tare(double tare);
    void word_add(QComboBox *box, WordList list);
    void word_remove(QComboBox *box, WordList list);
    void focus_field(StoreResult::Field field);
    void pick_client();
    void fill_client_vehicles();
    void pick_transport();
    void pick_material();
    void change_weight_and_time();         // BBchange_weight
    void add_memorised_mass();             // BBchange_weight_memo
    void change_finished_mass(bool first); // BBchange_weight_in, BBchange_weight_out
    void set_correction_note();
    void open_material_table();  // BBmaterial_multi
    void clear_material_table(); // BBmaterial_multi_clear
    void show_material_table(bool shown);
    void show_current_weight(bool type_again);
    void prepare_bdo_card();
    void match_bdo_card();

    std::unique_ptr<Ui::WeighingDocumentDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    StoreHooks hooks_;
    ClientListWindow *clients_ = nullptr;
    MaterialListWindow *materials_ = nullptr;
    WeighingRequest request_;
    StoreProgress progress_;
    StoreResult result_;
    QString composed_number_;
    double first_mass_ = 0;
    double tare_ = 0;
    double net_ = 0;
    bool has_second_ = false; // a second mass (or tare) is shown
    int type_shown_ = 0;      // 0 "-", 1 loading, 2 unloading
    double current_weight_ = 0;
    MaterialTableDialog *material_multi_ = nullptr;
    EscapeGuard *escape_ = nullptr;
    SuggestionList *registry_list_ = nullptr;
    SuggestionList *trailer_list_ = nullptr;
    // The registration the vehicle was last looked up for: leaving the
    // field again without a change must not fill client and driver anew.
    QString looked_up_;
    QList<MaterialTableRow> material_table_; // empty: one material
    // The deduction label's packaging caption as designed or translated,
    // taken before the impurity caption first replaces it.
    std::optional<QString> packaging_caption_;
    BdoLink *bdo_ = nullptr;
    BdoCardPanel *bdo_panel_ = nullptr;
};
