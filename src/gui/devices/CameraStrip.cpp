/*
 * Runs the left strip of three camera previews under a bar with a start button. apply_settings
 * stops every stream and decides for each slot whether it tells of a network camera, waits for a
 * start or is off. start opens a feed for each enabled local slot through the camera backend; stop
 * and stop_panel bring a panel back to its message label. Each panel stacks a message label under
 * the feed's view, and local_cameras hands out callbacks that take a JPEG from a panel's feed.
 */
#include "gui/devices/CameraStrip.h"

#include "core/settings/settings.h"
#include "core/settings/station_file.h"
#include "gui/devices/camera_backend.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>

struct CameraStrip::Panel
{
    int number = 1;
    QWidget *frame = nullptr;
    QStackedLayout *stack = nullptr;
    QLabel *message = nullptr;
    bool enabled = false;
    QString device_name;  // Kameran_nazwa
    QString network_name; // a network camera in this slot
    std::unique_ptr<CameraFeed> feed;
    // Tells a failure of this start from one of a start before it.
    int starts = 0;
};

std::array<int, CameraStrip::kPanels> CameraStrip::panel_heights(int strip_height)
{
    // A strip lower than the bar gives three heights of zero.
    const int room = qMax(0, strip_height - kTopBarHeight);
    // The remainder goes to the last panel: 100 pixels of room give 33, 33 and 34, so the heights
    // always add up to the room.
    const int each = room / 3;
    return {each, each, room - 2 * each};
}

QString CameraStrip::no_device_text()
{
    return QString::fromUtf8("Brak kamery: komputer nie ma żadnego urządzenia wideo.");
}

QString CameraStrip::missing_device_text(const QString &name)
{
    return QString::fromUtf8("Brak kamery „%1”: nie ma jej wśród urządzeń wideo.").arg(name);
}

QString CameraStrip::not_started_text()
{
    return QString::fromUtf8("Podgląd wyłączony. Naciśnij „Kamery”, aby go włączyć.");
}

QString CameraStrip::no_module_text(const QString &why)
{
    return QString::fromUtf8("Brak obsługi kamer: %1.").arg(why);
}

CameraStrip::CameraStrip(QWidget *parent)
    : QWidget(parent), top_(new QWidget(this)), start_(new QPushButton(top_))
{
    setObjectName(QStringLiteral("Pa_left"));
    top_->setObjectName(QStringLiteral("Pa_camera_top"));
    start_->setObjectName(QStringLiteral("Button3"));
    start_->setText(QString::fromUtf8("Kamery"));
    start_->setToolTip(QString::fromUtf8("Włącz podgląd kamer"));
    start_->move(4, 4);
    // The button fills the bar's height with 4 pixels left above and below.
    start_->resize(start_->sizeHint().width(), kTopBarHeight - 8);
    connect(start_, &QPushButton::clicked, this, &CameraStrip::start);
    for (int i = 0; i < kPanels; ++i) {
        auto p = std::make_unique<Panel>();
        p->number = i + 1;
        p->frame = new QWidget(this);
        p->frame->setObjectName(QStringLiteral("Pa_camera%1").arg(i + 1));
        p->stack = new QStackedLayout(p->frame);
        p->message = new QLabel(p->frame);
        p->message->setObjectName(QStringLiteral("Lcamera%1_message").arg(i + 1));
        p->message->setWordWrap(true);
        p->message->setAlignment(Qt::AlignCenter);
        p->message->setStyleSheet(QStringLiteral("background: black; color: white; padding: 6px"));
        // The message is the stack's first widget; a feed's view is added over it at each start.
        p->stack->addWidget(p->message);
        panels_[size_t(i)] = std::move(p);
    }
    lay_out();
}

CameraStrip::~CameraStrip()
{
    stop();
}

void CameraStrip::apply_settings(const Settings &s, const StationFile &station_file)
{
    // Any running feed is stopped before the slots are set up again from the new settings.
    stop();
    const bool enabled[kPanels] = {s.Kamera1_wlaczona, s.Kamera2_wlaczona, s.Kamera3_wlaczona};
    const QString names[kPanels] = {s.Kamera1_nazwa, s.Kamera2_nazwa, s.Kamera3_nazwa};
    const QList<PictureTaker::NetworkCamera> network =
        PictureTaker::network_cameras_of(station_file);
    in_use_ = false;
    for (int i = 0; i < kPanels; ++i) {
        Panel &p = *panels_[size_t(i)];
        const StationFile::NetworkCamera &n = station_file.network_cameras[size_t(i)];
        p.network_name.clear();
        if (!n.address.isEmpty())
            p.network_name = n.name.isEmpty() ? QStringLiteral("kamera%1").arg(i + 1) : n.name;
        // A slot with a network camera shows no local preview, even when its local camera is
        // switched on.
        p.enabled = enabled[i] && p.network_name.isEmpty();
        p.device_name = names[i];
        // The raw setting counts here, so a slot switched on but taken by a network camera still
        // counts as in use.
        in_use_ = in_use_ || enabled[i] || !p.network_name.isEmpty();
        if (!p.network_name.isEmpty())
            show_message(p, QString::fromUtf8("Kamera sieciowa „%1”: zdjęcie przy każdym "
                                              "ważeniu.")
                                .arg(p.network_name));
        else if (p.enabled)
            show_message(p, not_started_text());
        else
            show_message(p, QString::fromUtf8("Kamera %1 wyłączona.").arg(i + 1));
    }
    // The strip's width comes from the settings, not from the layout.
    setFixedWidth(s.Szerokosc_okna_kamer);
}

void CameraStrip::start()
{
    for (const std::unique_ptr<Panel> &owned : panels_) {
        Panel &p = *owned;
        if (!p.enabled)
            continue;
        // The stream of an earlier press goes first: one device cannot feed
        // two sessions, and a second session would stay black.
        stop_panel(p);
        // Loaded at the first start: a station without cameras never loads
        // the multimedia libraries.
        QString why;
        CameraBackend *backend = camera_backend(&why);
        if (!backend) {
            show_message(p, no_module_text(why));
            continue;
        }
        const QStringList devices = backend->device_names();
        if (devices.isEmpty()) {
            show_message(p, no_device_text());
            continue;
        }
        const int device = backend->device_index(p.device_name, p.number - 1);
        // A negative index means no video device matches this slot.
        if (device < 0) {
            show_message(p, missing_device_text(p.device_name.isEmpty()
                                                    ? QStringLiteral("%1").arg(p.number)
                                                    : p.device_name));
            continue;
        }
        Panel *raw = &p;
        // Each start gets its own number: if start 1 fails only after a second press made it 2,
        // the late report sees 2 ≠ 1 and leaves the new camera alone.
        const int start = ++p.starts;
        // By the time a failure is told, a new press may have put another
        // camera in the panel; that one is left alone.
        p.feed = backend->start(
            device, p.frame, [this, raw, start, description = devices[device]](const QString &why) {
                // Nothing to do either when the panel has been stopped since.
                if (raw->starts != start || !raw->feed)
                    return;
                stop_panel(*raw);
                show_message(
                    *raw,
                    QString::fromUtf8("Nie można uruchomić kamery „%1”: %2").arg(description, why));
            });
        if (!p.feed)
            continue;
        p.feed->view()->setObjectName(QStringLiteral("VideoWindow%1").arg(p.number));
        // The view joins the stack and is brought over the message.
        p.stack->addWidget(p.feed->view());
        p.stack->setCurrentWidget(p.feed->view());
    }
}

void CameraStrip::stop()
{
    for (const std::unique_ptr<Panel> &p : panels_) {
        if (p->feed) {
            stop_panel(*p);
            // Only panels with a feed are touched, so the messages of panels that were off or
            // failed stay as they are.
            show_message(*p, not_started_text());
        }
    }
}

void CameraStrip::stop_panel(Panel &p)
{
    // The message is brought forward before the feed is released.
    p.stack->setCurrentWidget(p.message);
    p.feed.reset();
}

bool CameraStrip::running(int panel) const
{
    // `panel` counts from 1, up to kPanels.
    const Panel &p = *panels_[size_t(panel - 1)];
    return p.feed && p.feed->active();
}

void CameraStrip::show_message(Panel &p, const QString &text)
{
    p.message->setText(text);
    p.stack->setCurrentWidget(p.message);
}

QString CameraStrip::panel_message(int panel) const
{
    const Panel &p = *panels_[size_t(panel - 1)];
    // Empty while a feed's view is the one shown.
    return p.stack->currentWidget() == p.message ? p.message->text() : QString();
}

QList<PictureTaker::LocalCamera> CameraStrip::local_cameras() const
{
    QList<PictureTaker::LocalCamera> cameras;
    // The callbacks may outlive the strip; QPointer makes them return empty bytes once it is gone,
    // and the panel is looked up again by index at each call.
    QPointer<const CameraStrip> self(this);
    for (const std::unique_ptr<Panel> &p : panels_) {
        if (!p->enabled)
            continue;
        const int index = p->number - 1;
        cameras.append({QStringLiteral("kamera%1").arg(p->number), [self, index] {
                            if (!self)
                                return QByteArray();
                            const Panel &panel = *self->panels_[size_t(index)];
                            // A stopped or never started panel gives empty bytes.
                            return panel.feed ? panel.feed->jpeg() : QByteArray();
                        }});
    }
    return cameras;
}

void CameraStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The children are placed by hand, so each resize places them again.
    lay_out();
}

void CameraStrip::lay_out()
{
    top_->setGeometry(0, 0, width(), kTopBarHeight);
    const std::array<int, kPanels> heights = panel_heights(height());
    // Panels are stacked from the bottom of the bar down, each as wide as the strip.
    int y = kTopBarHeight;
    for (int i = 0; i < kPanels; ++i) {
        panels_[size_t(i)]->frame->setGeometry(0, y, width(), heights[size_t(i)]);
        y += heights[size_t(i)];
    }
}
