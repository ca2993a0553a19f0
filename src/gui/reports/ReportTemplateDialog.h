#pragma once

#include <QDialog>
#include <QSet>
#include <QString>

#include <memory>

namespace Ui {
class ReportTemplateDialog;
}

class CheckListModel;
class Dialogs;
class QLabel;
class QLineEdit;
class QTableView;
struct Station;

// The editor of a report template: its name, description and header lines,
// and the clients and materials it takes, chosen with checkboxes. The
// choice is kept in two sets while the editor is open, so a search, which
// rebuilds a list from its file, never loses a checked row. OK stores the
// template.
class ReportTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    ReportTemplateDialog(Station &station, Dialogs &dialogs, QWidget *parent = nullptr);
    ~ReportTemplateDialog() override;

    // A new template: every text empty, the name editable. True when the
    // operator confirmed and the template was stored.
    bool add_template();
    // A stored template: its name read-only and the description as listed;
    // the rest is read from the file when the editor opens.
    bool edit_template(const QString &name, const QString &description);
    // The name the last confirmed template was stored under.
    const QString &stored_name() const { return stored_name_; }

protected:
    void accept() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Side
    {
        Clients,
        Materials
    };
    struct Parts
    {
        QLineEdit *search;
        QLabel *note;
        QTableView *view;
        CheckListModel *model;
    };
    Parts parts(Side side);

    bool run_editor();
    // Rebuilds a list from its file, kept to the rows whose line holds
    // `filter` (in capitals) when it is not empty. False when the file is
    // missing or unreadable (the operator was told).
    bool fill(Side side, const QString &filter, bool warn_missing);
    void search_edited(Side side);
    void show_counts();
    // Clears both searches and lists every row again.
    void list_all();
    bool confirmable();
    bool store();
    // Selects and focuses the first row whose key is empty; the full list
    // is brought back when a search hides it.
    void point_at_keyless(Side side);

    std::unique_ptr<Ui::ReportTemplateDialog> ui;
    Station &station_;
    Dialogs &dialogs_;
    QSet<QString> clients_;
    QSet<QString> materials_;
    CheckListModel *client_model_;
    CheckListModel *material_model_;
    bool editing_ = false;
    bool quiet_search_ = false; // searches cleared by the editor itself
    QString stored_name_;
};
