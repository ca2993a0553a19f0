#pragma once

#include <QLabel>
#include <QMainWindow>

#include <array>
#include <memory>

namespace Ui {
class TForm1;
}

struct Station;
struct Platform;
class Dialogs;

// The main window: live weight, weighing buttons, lists and the status bar.
// It owns the ports, the timers and every other window for the whole run.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    TForm1(Station &station, Dialogs &dialogs, const Platform &platform, QWidget *parent = nullptr);
    ~TForm1() override;

    // The first activation: the checks that may still end the program, the
    // login and the start of the timers. False when the program must end; the
    // reason has been shown.
    bool activate();

    // Applies the display settings to the window.
    void apply_main_window_settings();

    // Status bar panels 0 to 9 (label, value, label, value ...).
    QLabel *status_panel(int index) const { return panels_[size_t(index)]; }

signals:
    void closed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build_status_bar();
    void apply_resize_rules();

    std::unique_ptr<Ui::TForm1> ui;
    Station &station_;
    Dialogs &dialogs_;
    const Platform &platform_;
    std::array<QLabel *, 10> panels_{};
};
