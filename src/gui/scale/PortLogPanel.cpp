/*
 * Builds the Pa_rs_log frame, hidden at first, with the scale port log and the card reader log.
 * Each log is shown in a read-only memo that is filled with its existing lines and then fed by
 * line_added and cleared. A line edit and a button send a simulated frame to the live scale, and
 * the pause button toggles whatever timer pause_target_ points to. The save button writes both
 * logs to a file; it stays disabled until set_dialogs supplies a file chooser. set_technical_mode
 * shows or hides the whole panel.
 */
#include "gui/scale/PortLogPanel.h"

#include "core/scale/scale.h"
#include "gui/app/icons.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <QToolButton>
#include <algorithm>

namespace {

// The memo is the receiver, so both connections end when the memo is destroyed.
QPlainTextEdit *log_memo(QWidget *parent, const char *name, PortLog &log)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFont(QFont(QStringLiteral("Courier New"), 8));
    for (const QString &line : log.lines())
        memo->appendPlainText(line);
    QObject::connect(&log, &PortLog::line_added, memo, &QPlainTextEdit::appendPlainText);
    QObject::connect(&log, &PortLog::cleared, memo, &QPlainTextEdit::clear);
    return memo;
}

// The height of a log memo showing `lines` lines.
int memo_height(const QPlainTextEdit *memo, int lines)
{
    // Example: with line spacing 13 and frame width 1, three lines give 39 + 2 + 8 = 49 pixels.
    return lines * memo->fontMetrics().lineSpacing() + 2 * memo->frameWidth() + 8;
}

} // namespace

PortLogPanel::PortLogPanel(Scale &scale, QWidget *parent)
    : QFrame(parent), Mlog(log_memo(this, "Mlog", scale.port_log())),
      Mcr_log(log_memo(this, "Mcr_log", scale.card_reader_log())), Ers_input(new QLineEdit(this)),
      Brs_input(new QPushButton(this)), Brs_pause(new QPushButton(this)),
      SBsave_comport(new QToolButton(this)), scale_(scale)
{
    setObjectName(QStringLiteral("Pa_rs_log"));
    setFrameShape(QFrame::StyledPanel);
    Ers_input->setObjectName(QStringLiteral("Ers_input"));
    Brs_input->setObjectName(QStringLiteral("Brs_input"));
    Brs_pause->setObjectName(QStringLiteral("Brs_pause"));
    SBsave_comport->setObjectName(QStringLiteral("SBsave_comport"));
    Brs_input->setText(QStringLiteral("Symul.RS"));
    Brs_pause->setText(QStringLiteral("pauza"));
    icons::style_icon_when_shown(SBsave_comport, QStyle::SP_DialogSaveButton);
    SBsave_comport->setEnabled(false);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Mlog, 0, 0, 1, 4);
    layout->addWidget(Mcr_log, 1, 0, 1, 4);
    layout->addWidget(SBsave_comport, 2, 0);
    layout->addWidget(Ers_input, 2, 1);
    layout->addWidget(Brs_input, 2, 2);
    layout->addWidget(Brs_pause, 2, 3);
    // Below their hint the memos shrink to what minimumSizeHint() allows.
    for (QPlainTextEdit *memo : {Mlog, Mcr_log})
        memo->setMinimumHeight(memo_height(memo, memo == Mlog ? 3 : 1));
    // Each memo has its own minimum height above: 3 lines for Mlog and 1 for Mcr_log. Extra height
    // is shared 3:1 between them, and the input column takes any extra width.
    layout->setRowStretch(0, 3);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);

    connect(Brs_input, &QPushButton::clicked, this,
            [this] { scale_.live().simulated_frame_input(Ers_input->text()); });
    connect(Brs_pause, &QPushButton::clicked, this, [this] {
        // Until a pause target is set, the pause button does nothing.
        if (!pause_target_)
            return;
        if (pause_target_->isActive())
            pause_target_->stop();
        else
            pause_target_->start();
    });
    connect(SBsave_comport, &QToolButton::clicked, this, &PortLogPanel::save_logs);
    setVisible(false);
}

QSize PortLogPanel::sizeHint() const
{
    const int row = std::max(Ers_input->sizeHint().height(), Brs_input->sizeHint().height());
    // The hint gives Mlog 5 lines; the minimum below gives it 3.
    return {QFrame::sizeHint().width(), memo_height(Mlog, 5) + memo_height(Mcr_log, 1) + row + 12};
}

QSize PortLogPanel::minimumSizeHint() const
{
    const int row =
        std::max(Ers_input->minimumSizeHint().height(), Brs_input->minimumSizeHint().height());
    return {QFrame::minimumSizeHint().width(),
            memo_height(Mlog, 3) + memo_height(Mcr_log, 1) + row + 12};
}

void PortLogPanel::set_technical_mode(bool on)
{
    setVisible(on);
}

void PortLogPanel::set_dialogs(ChooseSaveFile choose_save_file, ShowError show_error)
{
    choose_save_file_ = std::move(choose_save_file);
    show_error_ = std::move(show_error);
    // An empty chooser keeps the save button disabled.
    SBsave_comport->setEnabled(bool(choose_save_file_));
}

void PortLogPanel::save_logs()
{
    if (!choose_save_file_)
        return;
    const QString path =
        choose_save_file_(QStringLiteral("Zapisz plik transmisji RS232"),
                          QStringLiteral("rs232_log.txt"), QStringLiteral("txt (*.txt)"));
    // An empty path means no file was chosen.
    if (path.isEmpty())
        return;
    // Without a show_error_ callback a failed save is not reported.
    const Result saved =
        save_port_logs(path, scale_.port_log().lines(), scale_.card_reader_log().lines());
    // The file is outside the data folder: the system's words say what to mend.
    if (!saved.ok() && show_error_)
        show_error_(saved.error.text() + QLatin1Char('\r') + saved.error.detail);
}
