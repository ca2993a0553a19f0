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

#include "core/scale/scale.h"
#include "core/scale/weight_text.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

void run_events(int ms)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int frames = args.value(1, QStringLiteral("100000")).toInt();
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

    FixedClock clock{make_datetime(2026, 12, 12, 10, 0, 0)};
    Station station;
    station.data = DataFolder{dir.path() + QLatin1Char('/')};
    station.clock = &clock;
    station.settings.Masa_w_Mg = false;
    station.settings.Ilosc_miejsc_dziesietnych = 0;
    station.settings.Numer_portu = 1;
    station.settings.Predkosc_transmisji = 115200;
    station.settings.Numer_portu_wyswietlacz = Settings::kNoPort;
    Scale scale(station);
    StationFile ports;
    ports.devices = {{1, b}};
    ports.steady_frames = steady_frames;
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
