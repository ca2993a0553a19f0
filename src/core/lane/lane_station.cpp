#include "core/lane/lane_station.h"

#include "core/devices/weighing_pictures.h"
#include "core/lane/lane_module.h"
#include "core/operations/card_weighing.h"
#include "core/scale/live_scale.h"
#include "core/scale/weight_text.h"
#include "core/station/station.h"
#include "core/store/picture_file.h"

#include <QDebug>

LaneStation::LaneStation(Station &station, LiveScale &live, const LaneConfig &config,
                         QObject *parent)
    : QObject(parent), station_(station), live_(live), config_(config), controller_(config)
{
    controller_.weight = [this] {
        LaneWeight w;
        double shown = 0;
        w.reading = read_current_weight(live_.display_text(), &shown) == CurrentWeight::Ok;
        w.kg = station_.settings.Masa_w_Mg ? shown * 1000 : shown;
        w.steady = live_.steady();
        return w;
    };
    controller_.take_weighing = [this](const QString &, double kg) {
        const double shown = station_.settings.Masa_w_Mg ? kg / 1000 : kg;
        // The trade rules and the sensors hold here as for any weighing.
        if (const auto refused = live_.refusal(shown, true); refused != ScaleRules::Refusal::None)
            return live_.refusal_text(refused);
        const CardWeighing stored =
            store_card_weighing(station_, shown, live_.rules_record(), controller_.registration());
        if (!stored.result.ok())
            return station_.messages.text(stored.result.error);
        live_.vehicle_stored(shown);
        // The plate's picture, when it belongs to this weighing.
        if (store_pictures_ && !plate_.picture.isEmpty() &&
            plate_.plate == stored.record.registry) {
            const QString path =
                picture_path(station_.data, stored.record.time_out, stored.record.weight_doc,
                             PictureStage::Second, QStringLiteral("tablica"));
            if (const Result written = write_picture(path, plate_.picture); !written.ok())
                qWarning().noquote() << "waga: zdjęcie tablicy pominięte:" << written.error.message;
        }
        emit weighing_stored(stored.record);
        return QString();
    };
    connect(&controller_, &LaneController::state_changed, this, [this](LaneState s) {
        sensors_to_scale();
        emit state_changed(s);
    });
    connect(&controller_, &LaneController::fault, this, &LaneStation::fault);
    connect(&controller_, &LaneController::coils_changed, this,
            [this](const QMap<int, bool> &coils) {
                if (link_)
                    link_->set_coils(coils);
            });
    sensors_to_scale();
}

LaneStation::~LaneStation()
{
    live_.set_overhang({});
}

PlateAnswer LaneStation::take_plate_event(const QByteArray &content_type, const QByteArray &body)
{
    const PlateParse parsed = parse_plate_event(content_type, body);
    if (!parsed.ok()) {
        qWarning().noquote() << "waga: zdarzenie tablicy odrzucone:" << parsed.error;
        return {400, QString::fromUtf8("odrzucono: ") + parsed.error};
    }
    plate_ = parsed.event;
    emit plate_read(plate_.plate);
    controller_.identify(plate_.plate, plate_.plate);
    return {200, QString::fromUtf8("przyjęto: ") + plate_.plate};
}

bool LaneStation::start(QString *why)
{
    QString missing;
    LaneIoModule *module = lane_io_module(&missing);
    if (module && config_.plate_port != LaneConfig::kNone) {
        QString failed;
        plates_ = module->receive_plates(
            quint16(config_.plate_port), this,
            [this](const QByteArray &type, const QByteArray &body) {
                return take_plate_event(type, body);
            },
            &failed);
        if (!plates_)
            qWarning().noquote() << "waga:" << failed;
    }
    if (module && config_.host.isEmpty())
        return true; // plates only: no I/O module to drive
    if (!module) {
        link_text_ = missing;
        emit link_text_changed(link_text_);
        controller_.link_changed(false, missing);
        if (why)
            *why = missing;
        return false;
    }
    QList<int> inputs;
    for (int a : {config_.sensor_front, config_.sensor_back, config_.loop_entry, config_.loop_exit})
        if (a != LaneConfig::kNone)
            inputs << a;
    LaneLinkSettings s{config_.host, config_.port, config_.unit, config_.poll_ms,
                       config_.answer_ms};
    const QString where = QStringLiteral("%1:%2").arg(config_.host).arg(config_.port);
    link_text_ = QString::fromUtf8("moduł %1: łączenie").arg(where);
    emit link_text_changed(link_text_);
    link_ = module->open_modbus(
        s, inputs, this,
        {[this](const QMap<int, bool> &in) {
             controller_.inputs_changed(in);
             sensors_to_scale();
         },
         [this, where](bool up, const QString &reason) {
             link_text_ =
                 up ? QString::fromUtf8("moduł %1: połączony").arg(where)
                    : QString::fromUtf8("moduł %1: brak połączenia (%2)").arg(where, reason);
             emit link_text_changed(link_text_);
             controller_.link_changed(up, reason);
             sensors_to_scale();
         }});
    link_->set_coils(controller_.coils());
    return true;
}

void LaneStation::tick()
{
    controller_.tick();
}

void LaneStation::take_over()
{
    controller_.take_over();
    sensors_to_scale();
}

void LaneStation::release()
{
    controller_.release();
    sensors_to_scale();
}

void LaneStation::sensors_to_scale()
{
    // By hand the operator sees where the truck stands and decides.
    live_.set_overhang(manual() ? QString() : controller_.overhang());
}
