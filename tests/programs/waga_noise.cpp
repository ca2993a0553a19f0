// A noisy serial line against the station's frame path, to measure how
// often a weighing would take a weight that the indicator never sent.
//
//   waga_noise [frames] [flips per 1000 bytes] [frames that must agree]
//
// An indicator on one end of a socat pseudo-terminal pair sends frames of a
// weight that holds for a while and then changes (a truck driving on and
// off), with bits flipped at random and the bytes written in chunks of
// random size; the station reads the other end through its own Scale. At
// random moments a weighing is attempted as the weighing buttons do it: it
// takes the display when the display shows a number and the weight is
// steady. Each weight taken is checked against every weight that was sent.
// Prints one line of counts; exit code 0 when no weighing took a weight that
// was never sent.
//
//   waga_noise profiles [trucks] [readings at rest that flicker by 1 e, %]
//                       [ms between frames] [stability time, ms]
//
// Trucks instead of noise, on an indicator with a data plate (Max 60000 kg,
// e 20 kg, by default a second of stability) sending by default 10 frames a
// second: each drives on, settles, rests and drives off; some come back to
// back without the platform emptying, some are beyond capacity, some creep.
// The station runs on its own clocks, as the program does, and the frames
// go out in real time, so the run takes as long as the trucks would (about
// 11 s a truck at 100 ms a frame). At random moments a weighing of a new
// document is attempted (as the initial and single weighings do), and
// automatic capture is on. Prints a table of what was attempted and taken,
// and how long after a truck came to rest a weighing was first allowed;
// exit code 0 when nothing was taken in motion, without zero or beyond
// capacity.
//
// A frame is sent no sooner than its time after the one before. When this
// process itself stalls (a loaded machine), a frame goes out late and the
// truck's script held its weight for longer than scripted: a weighing
// within a stability time of such a stall is counted apart and not failed,
// since the platform did hold still for that long.

#include "core/operations/operations.h"
#include "core/scale/scale.h"
#include "core/scale/weight_text.h"
#include "core/station/station.h"
#include "core/store/texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

struct Taken
{
    int count = 0;
    int moving = 0;
    int without_zero = 0;
    int beyond_capacity = 0;
    int moving_after_stall = 0;
};

void run_events(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
}

void wait_for(int &counter, int target)
{
    QElapsedTimer t;
    t.start();
    while (counter < target && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Waits `ms` with the event loop running, on a precise timer.
void wait_ms(qint64 ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

int run_profiles(QSerialPort &indicator, Scale &scale, int trucks, int flicker_percent,
                 qint64 frame_ms)
{
    const qint64 kFrameMs = frame_ms;
    const ScaleData plate = std::as_const(scale.live()).rules().data();
    const double e = plate.e;
    LiveScale &live = scale.live();
    QRandomGenerator random(20261213);
    QElapsedTimer real;
    real.start();
    qint64 now_ms = 0;
    qint64 last_sent = -1;
    qint64 last_stall = -1000000;
    int stalls = 0;
    int cut = 0;
    QObject::connect(&live, &LiveScale::frame_assembled, [&](const QString &frame) {
        if (frame.contains(QLatin1String("kg")))
            ++cut;
    });

    // What is true on the platform, whatever the display says.
    double true_kg = 0;
    bool moving = false;
    bool empty_since_store = true;
    qint64 rest_since = -1;
    bool rest_allowed = false;
    bool over = false;
    QList<qint64> delays;
    int attempts = 0;
    Taken by_operator, by_capture;
    auto judge = [&](Taken &t) {
        ++t.count;
        const bool after_stall = now_ms - last_stall <= plate.stability_ms + kFrameMs;
        t.moving += moving && !after_stall ? 1 : 0;
        t.moving_after_stall += moving && after_stall ? 1 : 0;
        t.without_zero += empty_since_store ? 0 : 1;
        t.beyond_capacity += true_kg > plate.overload_kg() ? 1 : 0;
        empty_since_store = false;
    };
    scale.capture().on_captured = [&](double) {
        if (scale.capture().on())
            judge(by_capture);
    };

    indicator.write("\x02");
    auto send = [&](double kg, bool in_motion) {
        if (last_sent >= 0)
            wait_ms(last_sent + kFrameMs - real.elapsed());
        now_ms = real.elapsed();
        if (last_sent >= 0 && now_ms - last_sent > 2 * kFrameMs) {
            ++stalls;
            last_stall = now_ms;
        }
        last_sent = now_ms;
        true_kg = kg;
        moving = in_motion;
        if (std::abs(kg) <= e)
            empty_since_store = true;
        // A reading at rest flickers by one division now and then.
        double shown = kg;
        if (!in_motion && kg > 0 && int(random.bounded(100)) < flicker_percent)
            shown += e;
        // At rest from the first frame of a load that stays; the clock of
        // "allowed" starts there.
        if (in_motion || kg < plate.minimum_kg() || over) {
            rest_since = -1;
            rest_allowed = false;
        } else if (rest_since < 0) {
            rest_since = now_ms;
        }
        const int before = cut;
        indicator.write(QStringLiteral("%1 kg\r\n\x02").arg(qint64(shown), 8).toLatin1());
        indicator.flush();
        wait_for(cut, before + 1);
        if (rest_since >= 0 && !rest_allowed && !over && live.steady() &&
            live.refusal(kg, false) == ScaleRules::Refusal::None) {
            rest_allowed = true;
            delays << qMax<qint64>(0, now_ms - rest_since);
        }
        if (random.bounded(4) == 0) {
            ++attempts;
            double value = 0;
            if (read_current_weight(live.display_text(), &value) == CurrentWeight::Ok &&
                live.steady() && live.refusal(value, true) == ScaleRules::Refusal::None) {
                live.vehicle_stored(value);
                judge(by_operator);
            }
        }
    };
    auto ramp = [&](double to, int frames) {
        const double from = true_kg;
        for (int i = 1; i <= frames; ++i)
            send(std::round((from + (to - from) * i / frames) / e) * e, true);
    };

    int back_to_back = 0, beyond = 0, creeping = 0;
    for (int truck = 0; truck < trucks; ++truck) {
        rest_since = -1;
        const bool next_at_once = truck > 0 && random.bounded(3) == 0;
        over = random.bounded(8) == 0;
        const bool creep = !over && random.bounded(6) == 0;
        back_to_back += next_at_once ? 1 : 0;
        beyond += over ? 1 : 0;
        creeping += creep ? 1 : 0;
        const double load = over ? plate.overload_kg() + e * (1 + random.bounded(50))
                                 : e * (100 + random.bounded(2900));
        if (truck > 0) {
            if (next_at_once) {
                // The next truck's front axle is on before the last one's rear is off.
                ramp(std::round(true_kg * 0.3 / e) * e, 10 + random.bounded(10));
            } else {
                ramp(0, 10 + random.bounded(10));
                for (int i = 5 + random.bounded(10); i > 0; --i)
                    send(0, false);
            }
        }
        ramp(load, 20 + random.bounded(20)); // driving on, axle by axle
        // Settling: the platform swings about the load, less and less.
        double amplitude = e * (3 + random.bounded(4));
        for (int i = 0; amplitude >= 0.5 * e; ++i) {
            const double swing = std::round(amplitude * (i % 2 ? -1 : 1) / e) * e;
            // Within a division of the load the platform counts as at rest.
            send(load + swing, std::abs(swing) > e);
            amplitude *= 0.8;
        }
        if (creep) {
            // A reading creeping a division every quarter second.
            double kg = load;
            for (int i = 0; i < 30; ++i) {
                if (i % 5 == 1 || i % 5 == 3) // two divisions in five frames
                    kg += e;
                send(kg, true);
            }
        }
        const double rest_kg = creep ? true_kg : load;
        for (int i = 10 + random.bounded(40); i > 0; --i)
            send(rest_kg, false);
        if (!rest_allowed && !over)
            delays << -1; // the rest ended before a weighing was allowed
        rest_since = -1;
    }

    std::sort(delays.begin(), delays.end());
    const qsizetype never = delays.count(-1);
    delays.removeAll(-1);
    auto at = [&](double q) {
        return delays.isEmpty() ? qint64(-1) : delays[qsizetype(q * double(delays.size() - 1))];
    };
    std::printf("trucks %d (back to back %d, beyond capacity %d, creeping %d), frames every %lld "
                "ms in real time on the station's own clocks, stability %d ms, flicker at rest "
                "%d%%; %.0f s, frames late by over a frame's time: %d\n",
                trucks, back_to_back, beyond, creeping, kFrameMs, plate.stability_ms,
                flicker_percent, double(real.elapsed()) / 1000, stalls);
    std::printf("%-22s %9s %7s %10s %13s %16s\n", "", "attempted", "taken", "in motion",
                "without zero", "beyond capacity");
    std::printf("%-22s %9d %7d %10d %13d %16d\n", "weighings (new doc.)", attempts,
                by_operator.count, by_operator.moving, by_operator.without_zero,
                by_operator.beyond_capacity);
    std::printf("%-22s %9s %7d %10d %13d %16d\n", "automatic capture", "-", by_capture.count,
                by_capture.moving, by_capture.without_zero, by_capture.beyond_capacity);
    std::printf("in motion by the script, within a stability time of a late frame (not failed): "
                "%d\n",
                by_operator.moving_after_stall + by_capture.moving_after_stall);
    const qint64 goal = plate.stability_ms + kFrameMs;
    const qsizetype within =
        std::count_if(delays.begin(), delays.end(), [&](qint64 d) { return d <= goal; });
    std::printf("from rest to a weighing allowed: min %lld ms, median %lld ms, 90%% %lld ms, max "
                "%lld ms; within %lld ms: %lld of %lld trucks; rest too short to allow one: "
                "%lld\n",
                at(0), at(0.5), at(0.9), at(1), goal, qint64(within), qint64(delays.size()),
                qint64(never));
    const int bad = by_operator.moving + by_operator.without_zero + by_operator.beyond_capacity +
                    by_capture.moving + by_capture.without_zero + by_capture.beyond_capacity;
    return bad == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool profiles = args.value(1) == QLatin1String("profiles");
    const int trucks = profiles ? args.value(2, QStringLiteral("200")).toInt() : 0;
    const int frames = profiles ? 0 : args.value(1, QStringLiteral("100000")).toInt();
    const int flips_per_mille = args.value(2, QStringLiteral("10")).toInt();
    const int steady_frames = args.value(3, QStringLiteral("3")).toInt();

    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("ind_a"));
    const QString b = dir.filePath(QStringLiteral("ind_b"));
    QProcess socat;
    socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + a,
                                          QStringLiteral("pty,raw,echo=0,link=") + b});
    if (!socat.waitForStarted(5000)) {
        std::fprintf(stderr, "waga_noise: socat did not start\n");
        return 2;
    }
    QElapsedTimer waited;
    waited.start();
    while (!(QFileInfo::exists(a) && QFileInfo::exists(b)) && waited.elapsed() < 5000)
        QThread::msleep(10);

    // The station keeps the clocks it starts with: the program's own.
    Station station;
    station.data = DataFolder{dir.path() + QLatin1Char('/')};
    station.settings.Masa_w_Mg = false;
    station.settings.Ilosc_miejsc_dziesietnych = 0;
    station.settings.Numer_portu = 1;
    station.settings.Predkosc_transmisji = 115200;
    station.settings.Numer_portu_wyswietlacz = Settings::kNoPort;
    Scale scale(station, captured_weighings_store(station));
    StationFile ports;
    ports.devices = {{1, b}};
    ports.steady_frames = profiles ? StationFile::kDefaultSteadyFrames : steady_frames;
    if (profiles) {
        ports.scale_data[0].max = 60000;
        ports.scale_data[0].e = 20;
        ports.scale_data[0].stability_ms = args.value(5, QStringLiteral("1000")).toInt();
        station.settings.Auto_waga_ilosc = 10;
    }
    scale.open_ports(ports);
    scale.activate();
    QTimer com_timer;
    QObject::connect(&com_timer, &QTimer::timeout, [&] { scale.tick_com_port(); });
    com_timer.start(9);

    QSerialPort indicator;
    indicator.setPortName(a);
    if (!indicator.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "waga_noise: cannot open %s\n", qPrintable(a));
        return 2;
    }
    run_events(100);
    if (profiles) {
        scale.capture().capture_switch(true);
        const int code =
            run_profiles(indicator, scale, trucks, args.value(3, QStringLiteral("10")).toInt(),
                         args.value(4, QStringLiteral("100")).toLongLong());
        socat.terminate();
        socat.waitForFinished(3000);
        return code;
    }

    QRandomGenerator random(20261212);
    QSet<int> sent;
    int weight = 0;
    int hold = 0;
    QByteArray pending;
    long long flipped = 0;
    int attempts = 0, taken = 0, refused = 0, wrong = 0, shown_wrong = 0;
    QStringList wrong_examples;
    LiveScale &live = scale.live();
    int received = 0;
    QObject::connect(&live, &LiveScale::frame_assembled, [&] { ++received; });
    // What the display showed that was never sent, weighing or not.
    QObject::connect(&live, &LiveScale::display_changed, [&](const QString &text) {
        double value = 0;
        if (read_current_weight(text, &value) == CurrentWeight::Ok && !sent.contains(int(value)))
            ++shown_wrong;
    });

    for (int n = 0; n < frames; ++n) {
        if (hold == 0) {
            weight = random.bounded(60001);
            hold = 1 + random.bounded(30);
        }
        --hold;
        sent.insert(weight);
        QByteArray frame = QStringLiteral("\x02%1 kg\r\n").arg(weight, 8).toLatin1();
        for (char &c : frame) {
            if (random.bounded(1000) < flips_per_mille) {
                c = char(c ^ (1 << random.bounded(8)));
                ++flipped;
            }
        }
        pending += frame;
        // Chunks of random size, as a USB adapter hands them over.
        while (pending.size() > 64 || (n == frames - 1 && !pending.isEmpty())) {
            const int size = 1 + random.bounded(qMin<int>(64, int(pending.size())));
            indicator.write(pending.left(size));
            pending.remove(0, size);
        }
        if (n % 8 == 0) {
            indicator.flush();
            QCoreApplication::processEvents();
        }
        if (random.bounded(50) == 0) {
            // The station reads what was written before the operator clicks:
            // a weighing sees the display as the frames so far left it.
            indicator.flush();
            indicator.waitForBytesWritten(100);
            for (int quiet = 0, last = -1; quiet < 3;) {
                run_events(1);
                quiet = received == last ? quiet + 1 : 0;
                last = received;
            }
            ++attempts;
            double value = 0;
            if (read_current_weight(live.display_text(), &value) == CurrentWeight::Ok &&
                live.steady()) {
                ++taken;
                if (!sent.contains(int(value))) {
                    ++wrong;
                    if (wrong_examples.size() < 5)
                        wrong_examples << live.display_text();
                }
            } else {
                ++refused;
            }
        }
    }
    indicator.flush();
    run_events(300);

    std::printf("frames sent %d, cut by the station %d, bytes flipped %lld, frames needed to agree "
                "%d: weighings attempted %d, taken %d, refused %d, taken but never sent %d; "
                "displays never sent %d%s%s\n",
                frames, received, flipped, steady_frames, attempts, taken, refused, wrong,
                shown_wrong, wrong_examples.isEmpty() ? "" : ", e.g. ",
                qPrintable(wrong_examples.join(QStringLiteral(", "))));
    socat.terminate();
    socat.waitForFinished(3000);
    return wrong == 0 ? 0 : 1;
}
