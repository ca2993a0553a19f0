/*
 * Builds the automatic-capture controls beside the scale and keeps them in step with the scale's
 * AutoCapture. The toggle asks the capture to switch and then shows the state the capture reports
 * back, while the capture's switched signal brings in changes made anywhere else. The "..." button
 * lets the operator choose a captured weighing from a list to stand in for the scale's mass. Its
 * time then shows in a framed strip whose X returns to the live mass, and release() ends that pick
 * and deletes the captured weighing it used.
 */
#include "gui/weighing/CaptureControls.h"

#include "core/operations/operations.h"
#include "core/scale/scale.h"
#include "core/station/station.h"
#include "gui/app/Dialogs.h"
#include "gui/app/interface_translation.h"
#include "gui/weighing/CapturedWeighingsDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// The label and the X button are children of the frame, so hiding the frame hides both, and the
// frame must exist before they are made.
CaptureControls::CaptureControls(Station &station, Dialogs &dialogs, Scale &scale, QWidget *parent)
    : QWidget(parent), SBautoadd_enabled(new QToolButton(this)),
      SBautoadd_weights(new QToolButton(this)), Pautoadd_datetime(new QFrame(this)),
      Lautoadd_datetime(new QLabel(Pautoadd_datetime)),
      SBautoadd_delete(new QToolButton(Pautoadd_datetime)), station_(station), dialogs_(dialogs),
      scale_(scale), list_(new CapturedWeighingsDialog(station, dialogs, this))
{
    setObjectName(QStringLiteral("capture_controls"));
    SBautoadd_enabled->setObjectName(QStringLiteral("SBautoadd_enabled"));
    SBautoadd_enabled->setCheckable(true);
    // Entry 0 is the caption for off and entry 1 the caption for on; show_state picks by that
    // index, so the list must keep exactly these two entries.
    SBautoadd_enabled->setProperty(kStateTextsProperty,
                                   QStringList{capture_off_text(), capture_on_text()});
    // Down and green while capture is on, and the caption says which: a
    // night of vehicles lost to a toggle that looked on must not happen.
    SBautoadd_enabled->setStyleSheet(QStringLiteral(
        "QToolButton:checked { background-color: #2e7d32; color: white; font-weight: bold; }"));
    SBautoadd_enabled->setToolTip(QStringLiteral("Włącz/wyłącz automatyczne zapisywanie ważeń"));
    SBautoadd_weights->setObjectName(QStringLiteral("SBautoadd_weights"));
    SBautoadd_weights->setText(QStringLiteral("..."));
    SBautoadd_weights->setToolTip(
        QStringLiteral("Wybierz ważenie spośród automatycznie zapisanych ważeń"));

    Pautoadd_datetime->setObjectName(QStringLiteral("Pautoadd_datetime"));
    Pautoadd_datetime->setFrameShape(QFrame::StyledPanel);
    Lautoadd_datetime->setObjectName(QStringLiteral("Lautoadd_datetime"));
    SBautoadd_delete->setObjectName(QStringLiteral("SBautoadd_delete"));
    SBautoadd_delete->setText(QStringLiteral("X"));
    SBautoadd_delete->setToolTip(QStringLiteral("Powrót do masy bieżącej"));
    auto *picked = new QHBoxLayout(Pautoadd_datetime);
    picked->setContentsMargins(2, 0, 2, 0);
    picked->addWidget(Lautoadd_datetime);
    picked->addWidget(SBautoadd_delete);
    Pautoadd_datetime->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SBautoadd_enabled);
    layout->addWidget(SBautoadd_weights);
    layout->addWidget(Pautoadd_datetime);
    layout->addStretch(1);

    AutoCapture &capture = scale_.capture();
    connect(SBautoadd_enabled, &QToolButton::clicked, this, &CaptureControls::toggled);
    connect(&capture, &AutoCapture::switched, this, &CaptureControls::show_state);
    // Called once at construction so the button starts out showing the capture's present state,
    // even when capture is already on.
    show_state(capture.on());
    connect(SBautoadd_weights, &QToolButton::clicked, this, &CaptureControls::pick);
    connect(SBautoadd_delete, &QToolButton::clicked, this, &CaptureControls::unpick);
}

// The button then shows on() as read back from the capture after the switch, not the clicked state
// passed in.
void CaptureControls::toggled(bool on)
{
    // Capture follows the toggle even when its marker cannot be changed; the
    // status bar shows that until a later tick writes the marker.
    scale_.capture().capture_switch(on);
    show_state(scale_.capture().on());
}

void CaptureControls::show_state(bool on)
{
    // setChecked does not emit clicked, so showing the state never calls toggled again and cannot
    // loop.
    SBautoadd_enabled->setChecked(on);
    // The captions as the translation left them.
    SBautoadd_enabled->setText(
        SBautoadd_enabled->property(kStateTextsProperty).toStringList().at(on ? 1 : 0));
}

QString CaptureControls::capture_on_text()
{
    return QString::fromUtf8("Auto: wł.");
}

QString CaptureControls::capture_off_text()
{
    return QString::fromUtf8("Auto: wył.");
}

void CaptureControls::pick()
{
    CapturedRow row;
    // When choose() gives no row, the scale, the label and the strip all stay as they were.
    if (!list_->choose(&row))
        return;
    scale_.pick_capture(row);
    Lautoadd_datetime->setText(row.time);
    Pautoadd_datetime->show();
}

void CaptureControls::unpick()
{
    scale_.unpick_capture();
    Pautoadd_datetime->hide();
}

// Read from the capture, not from the label, so it follows the scale's own pick.
QString CaptureControls::picked_time() const
{
    return scale_.capture().picked().time;
}

// Nothing happens without a picked time. Otherwise the pick is dropped first, taking the scale
// back to its live mass, and only then is the captured weighing with that time deleted; a failed
// deletion shows its message over the top-level window.
void CaptureControls::release()
{
    const QString time = picked_time();
    if (time.isEmpty())
        return;
    unpick();
    const Result removed = remove_captured_weighings(station_, {time});
    if (removed.failed())
        dialogs_.error(window(), station_.messages.text(removed.error));
}
