#pragma once

#include <QFrame>

#include <functional>

class Scale;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

// The technical panel Pa_rs_log: the port log (Mlog), the card reader log
// (Mcr_log), the input of typed frames (Ers_input, Brs_input "Symul.RS"),
// the pause of the query timer (Brs_pause "pauza") and the saving of both
// logs (SBsave_comport). Shown only in technical mode, which lasts for the
// current run.
class PortLogPanel : public QFrame
{
    Q_OBJECT
public:
    // Asks where to save: caption, proposed file name, filter; returns the
    // chosen path, or the empty text when cancelled. The main window passes
    // its Dialogs facade's save-file question.
    using ChooseSaveFile = std::function<QString(const QString &caption, const QString &file_name,
                                                 const QString &filter)>;
    using ShowError = std::function<void(const QString &text)>;

    // Starts hidden: technical mode is off at every start.
    explicit PortLogPanel(Scale &scale, QWidget *parent = nullptr);

    void set_technical_mode(bool on);
    // SBsave_comport stays disabled until the save question is given.
    void set_dialogs(ChooseSaveFile choose_save_file, ShowError show_error);
    // The timer that Brs_pause stops and starts (TimerComPort).
    void set_pause_target(QTimer *timer) { pause_target_ = timer; }

    // A few lines of each log: the panel sits under the operator's lists,
    // which keep the rest of the window's height.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QPlainTextEdit *Mlog;
    QPlainTextEdit *Mcr_log;
    QLineEdit *Ers_input;
    QPushButton *Brs_input;
    QPushButton *Brs_pause;
    QToolButton *SBsave_comport;

private:
    void save_logs();

    Scale &scale_;
    ChooseSaveFile choose_save_file_;
    ShowError show_error_;
    QTimer *pause_target_ = nullptr;
};
