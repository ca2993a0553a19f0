#include "core/lane/lane_station.h"

#include "core/devices/weighing_pictures.h"
#include "core/lane/lane_identity.h"
#include "core/lane/lane_module.h"
#include "core/operations/lane_weighing.h"
#include "core/operations/operations.h"
#include "core/scale/live_scale.h"
#include "core/scale/weight_text.h"
#include "core/station/station.h"
#include "core/store/file_io.h"
#include "core/store/picture_file.h"

#include <QCryptographicHash>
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
        w.fresh = w.reading && live_.reading_fresh();
        return w;
    };
    controller_.now_ms = [this] { return station_.monotonic->ms(); };
    controller_.check_identity = [this](LaneId kind, const QString &who) {
        return check_lane_identity(station_, kind, who);
    };
    controller_.take_weighing = [this](const QString &, double kg) {
        const double shown = station_.settings.Masa_w_Mg ? kg / 1000 : kg;
        // The trade rules and the sensors hold here as for any weighing.
        if (const auto refused = live_.refusal(shown, true); refused != ScaleRules::Refusal::None)
            return live_.refusal_text(refused);
        // The visit goes with its weighing (a first pass too), all or
        // nothing, as the lines that send the weighing on do; it is written
        // whole again when the platform empties.
        auto visit_within = [this](const w_record &record) {
            if (!visit_open_)
                return Result::done();
            Visit so_far = visit_;
            so_far.end = station_.clock->now();
            so_far.document = record.weight_doc;
            return append_visit(station_, so_far);
        };
        const LaneWeighing stored = store_lane_weighing(
            station_, config_.two_passes ? LaneWeighingKind::TwoPasses : LaneWeighingKind::Tare,
            controller_.registration(), shown, live_.rules_record(), within_store_, visit_within);
        if (!stored.refused.isEmpty())
            return stored.refused;
        live_.vehicle_stored(shown);
        // The plate's picture, when it belongs to this weighing.
        if (store_pictures_ && !identifying_plate_.picture.isEmpty()) {
            const QString path = picture_path(
                station_.data, stored.first_pass ? stored.record.time_in : stored.record.time_out,
                stored.record.weight_doc,
                stored.first_pass ? PictureStage::First : PictureStage::Second,
                QStringLiteral("tablica"));
            if (const Result written = write_picture(path, identifying_plate_.picture);
                !written.ok())
                qWarning().noquote() << "waga: zdjęcie tablicy pominięte:" << written.error.message;
        }
        if (visit_open_)
            visit_.document = stored.record.weight_doc;
        emit weighing_stored(stored.record);
        return QString();
    };
    connect(&controller_, &LaneController::state_changed, this, [this](LaneState s) {
        if (s != LaneState::Weighing && s != LaneState::Leaving)
            identifying_plate_ = {};
        sensors_to_scale();
        emit state_changed(s);
    });
    connect(&controller_, &LaneController::fault, this, &LaneStation::fault);
    connect(&controller_, &LaneController::notice, this, &LaneStation::notice);
    connect(&controller_, &LaneController::coils_changed, this,
            [this](const QMap<int, bool> &coils) {
                if (link_)
                    link_->set_coils(coils);
            });
    sensors_to_scale();
}

LaneStation::~LaneStation()
{
    // A visit under way when the program ends is still a crossing.
    if (visit_open_)
        close_visit();
    live_.set_overhang({});
}

PlateAnswer LaneStation::take_plate_event(const QByteArray &content_type, const QByteArray &body)
{
    const PlateParse parsed = parse_plate_event(content_type, body);
    if (!parsed.ok()) {
        qWarning().noquote() << "waga: zdarzenie tablicy odrzucone:" << parsed.error;
        return {400, QString::fromUtf8("odrzucono: ") + parsed.error};
    }
    // A camera sends an event again when its answer was lost, and anyone
    // who caught one on the wire could send it for another truck: an event
    // taken once is answered and changes nothing. Cameras stamp each read
    // with its time, so two honest reads are never the same bytes.
    const qint64 now_ms = station_.monotonic->ms();
    while (!taken_events_.empty() && (now_ms - taken_events_.front().second > kReplayMemoryMs ||
                                      taken_events_.size() > kReplayMemoryCount))
        taken_events_.pop_front();
    const QByteArray digest =
        QCryptographicHash::hash(content_type + '\n' + body, QCryptographicHash::Sha256);
    for (const auto &[taken, at] : taken_events_)
        if (taken == digest)
            return {200, QString::fromUtf8("już przyjęte - pominięto: ") + parsed.event.plate};
    taken_events_.emplace_back(digest, now_ms);
    plate_ = parsed.event;
    // A plate read opens a visit: the camera often sees the truck first.
    if (!visit_open_) {
        visit_ = {};
        visit_.start = station_.clock->now();
        visit_.station = file_io::host_name();
        visit_open_ = true;
        empty_since_ = visit_.start;
        empty_since_ms_ = station_.monotonic->ms();
    }
    if (!visit_.plates.contains(plate_.plate))
        visit_.plates << plate_.plate;
    emit plate_read(plate_.plate);
    // A camera often reads the truck as it approaches the open entry: that
    // plate is the next truck's, taken once it stands on the platform. Read
    // at any other time it may be the leaving truck's, and is kept for no one.
    plate_waiting_ = controller_.state() == LaneState::Ready;
    identify_by_plate();
    return {200, QString::fromUtf8("przyjęto: ") + plate_.plate};
}

void LaneStation::identify_by_plate()
{
    if (controller_.state() != LaneState::Identifying)
        return;
    // Its picture goes with this truck's weighing, whatever plates are
    // read after it (the weighing may be taken within identify()).
    identifying_plate_ = plate_;
    controller_.identify(LaneId::Plate, plate_.plate, plate_.plate);
    if (controller_.state() == LaneState::Identifying)
        identifying_plate_ = {};
}

QString LaneStation::guard_missing() const
{
    QStringList missing;
    if (config_.sensor_front == LaneConfig::kNone || config_.sensor_back == LaneConfig::kNone)
        missing << QString::fromUtf8("czujników położenia (czujnik_przod, czujnik_tyl)");
    if (!std::as_const(live_).rules().active() || std::as_const(live_).rules().data().max <= 0)
        missing << QString::fromUtf8("tabliczki znamionowej wagi (Max, e w [waga])");
    return missing.join(QString::fromUtf8(" ani "));
}

bool LaneStation::start(QString *why)
{
    // Nobody looks at the platform: what stood on it before the start is
    // not known to have left.
    live_.forget_zero();
    if (!config_.host.isEmpty()) {
        if (const QString missing = guard_missing(); !missing.isEmpty()) {
            if (config_.unguarded) {
                unguarded_ = QString::fromUtf8("praca bez zabezpieczeń: brak %1").arg(missing);
                qWarning().noquote() << "waga: stanowisko bezobsługowe:" << unguarded_;
                emit unguarded_changed();
            } else
                controller_.refuse_automatic(
                    QString::fromUtf8("Praca automatyczna wstrzymana: brak %1 (praca bez nich "
                                      "tylko z praca_bez_zabezpieczen=1 w [modbus])")
                        .arg(missing));
        }
    }
    QString missing;
    LaneIoModule *module = lane_io_module(&missing);
    if (module && config_.plate_port != LaneConfig::kNone) {
        QString failed;
        PlateListenSettings listen;
        listen.address = config_.plate_address;
        listen.port = quint16(config_.plate_port);
        listen.cameras = config_.plate_cameras;
        listen.token = config_.plate_token;
        plates_ = module->receive_plates(
            listen, this,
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
        {[this](const QMap<int, bool> &in) { inputs_changed(in); },
         [this, where](bool up, const QString &reason) {
             link_text_ =
                 up ? QString::fromUtf8("moduł %1: połączony").arg(where)
                    : QString::fromUtf8("moduł %1: brak połączenia (%2)").arg(where, reason);
             emit link_text_changed(link_text_);
             controller_.link_changed(up, reason);
             sensors_to_scale();
         },
         [this, where](const QString &reason) {
             link_text_ =
                 QString::fromUtf8("moduł %1: odpowiedź odrzucona (%2)").arg(where, reason);
             emit link_text_changed(link_text_);
             controller_.link_refused(reason);
             sensors_to_scale();
         }});
    link_->set_coils(controller_.coils());
    return true;
}

void LaneStation::tick()
{
    scale_to_controller();
    controller_.tick();
    identify_by_waiting_plate();
    watch_visit();
}

void LaneStation::inputs_changed(const QMap<int, bool> &inputs)
{
    inputs_ = inputs;
    // The scale hears where the truck stands before the cycle acts on it:
    // a beam that just cleared must not refuse the weighing it allows.
    controller_.set_inputs(inputs);
    sensors_to_scale();
    scale_to_controller();
    controller_.tick();
    identify_by_waiting_plate();
    sensors_to_scale();
    watch_visit();
}

void LaneStation::scale_to_controller()
{
    // The data plate, as the scale holds it now (the station file may set
    // it after the lane was made).
    const ScaleRules &rules = std::as_const(live_).rules();
    controller_.zero_band_kg = rules.active() ? rules.data().zero_band_kg() : 0;
    controller_.capacity_kg = rules.active() ? rules.data().max : 0;
}

void LaneStation::identify_by_waiting_plate()
{
    if (!plate_waiting_)
        return;
    const LaneState state = controller_.state();
    if (state == LaneState::Ready)
        return;
    plate_waiting_ = false;
    identify_by_plate();
}

void LaneStation::watch_visit()
{
    const LaneWeight w = controller_.weight ? controller_.weight() : LaneWeight{};
    auto on = [this](int address) {
        return address != LaneConfig::kNone && inputs_.value(address, false);
    };
    // A position sensor reads 1 while its beam is clear.
    auto cut = [this](int address) {
        return address != LaneConfig::kNone && inputs_.contains(address) && !inputs_.value(address);
    };
    QStringList seen;
    if (on(config_.loop_entry))
        seen << QString::fromUtf8("pętla wjazd");
    if (on(config_.loop_exit))
        seen << QString::fromUtf8("pętla wyjazd");
    if (cut(config_.sensor_front))
        seen << QString::fromUtf8("czujnik przód");
    if (cut(config_.sensor_back))
        seen << QString::fromUtf8("czujnik tył");
    const bool weighed = w.reading && w.kg >= config_.empty_kg;
    if (weighed)
        seen << QString::fromUtf8("waga");
    const QDateTime now = station_.clock->now();
    if (!seen.isEmpty()) {
        if (!visit_open_) {
            visit_ = {};
            visit_.start = now;
            visit_.station = file_io::host_name();
            visit_open_ = true;
        }
        for (const QString &s : seen)
            if (!visit_.seen.contains(s))
                visit_.seen << s;
        if (weighed)
            visit_.max_kg = std::max(visit_.max_kg, w.kg);
        empty_since_ = {};
        return;
    }
    if (!visit_open_)
        return;
    if (!empty_since_.isValid()) {
        empty_since_ = now;
        empty_since_ms_ = station_.monotonic->ms();
    } else if (station_.monotonic->ms() - empty_since_ms_ >= kVisitGapMs) {
        close_visit();
    }
}

void LaneStation::close_visit()
{
    visit_.end = empty_since_.isValid() ? empty_since_ : station_.clock->now();
    visit_open_ = false;
    empty_since_ = {};
    // A car that passed the camera and never drove on.
    plate_waiting_ = false;
    const Result written = append_visit(station_, visit_);
    QString problem;
    if (!written.ok()) {
        // Kept in the journal at least: an unaccounted crossing is what
        // the file is there to show.
        problem = station_.messages.text(written.error);
        qWarning().noquote() << "waga: przejazd nie zapisany:" << visit_line(visit_) << problem;
    }
    emit visit_closed(visit_, problem);
}

void LaneStation::take_card(const QString &number)
{
    controller_.identify(LaneId::Card, number);
}

QString LaneStation::take_code(const QString &code)
{
    const LaneState state = controller_.state();
    // By hand the terminal is the operator's, as on a station without a
    // lane; so it is where cameras read plates but no lane's cycle runs.
    if (state == LaneState::Manual || config_.host.isEmpty())
        return {};
    // "C" is the terminal's weighing key, never a PIN; and while the lane
    // runs it takes its weighings itself: a "C" weighing beside them would
    // weigh a truck twice, or one nobody identified.
    if (state != LaneState::Identifying || code == QLatin1String("C"))
        return QString::fromUtf8("Kod pominięty - stanowisko bezobsługowe: %1")
            .arg(lane_state_text(state));
    controller_.identify(LaneId::Pin, code);
    return controller_.state() == LaneState::Fault ? QString::fromUtf8("PIN odrzucony")
                                                   : QString::fromUtf8("PIN przyjęty");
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
