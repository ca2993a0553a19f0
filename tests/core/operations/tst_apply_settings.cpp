/*
 * Exercises apply_settings, which puts a new Settings into the station, runs four steps supplied
 * as callbacks, then saves konfig.ini and the document counter. The recording steps note what the
 * station held when each one ran, which pins down both their order and when the settings are
 * swapped. Other tests check that an unchanged counter is not rewritten, that a failed rename
 * leaves both files as they were while the new settings stay in memory, and that saving waits for
 * another holder of the data folder's lock.
 */
#include "core/operations/apply_settings.h"
#include "core/settings/config_file.h"
#include "core/store/data_lock.h"
#include "core/store/file_io.h"
#include "support/core/station_fixture.h"
#include "support/core/test_files.h"

#include <QtTest>

#include <atomic>
#include <thread>

class TestApplySettings : public QObject
{
    Q_OBJECT
private slots:
    void steps_in_order_then_saved();
    void unchanged_number_is_not_written_back();
    void failed_save_keeps_settings_in_force();
    void saved_only_when_the_folder_is_free();
};

namespace {

// The four callbacks fill SettingsApplySteps in member order. Each captures station by reference,
// so it reads the settings at the moment it runs. order and station must outlive the returned
// steps.
SettingsApplySteps recording(QStringList *order, const Station &station)
{
    // Each step notes what the station held when it ran.
    return {[order, &station] {
                order->append("close " + QString::number(station.settings.Numer_portu));
            },
            [order, &station] { order->append("status " + station.settings.Nazwa_drukarki_term); },
            [order] { order->append("release"); },
            [order, &station] {
                order->append("refresh " + QString::number(station.settings.Numer_portu));
            }};
}

} // namespace

void TestApplySettings::steps_in_order_then_saved()
{
    StationFixture f;
    Settings taken = f.station.settings;
    taken.Numer_portu = 4;
    taken.Nazwa_drukarki_term = "Etykiety";
    taken.Predkosc_transmisji = 115200;
    QStringList order;
    const SettingsApplied applied =
        apply_settings(f.station, taken, 250, recording(&order, f.station));
    // "close 1" shows the first step still saw the old port 1. "status Etykiety" and "refresh 4"
    // show the settings were replaced before the later steps ran.
    QCOMPARE(order, (QStringList{"close 1", "status Etykiety", "release", "refresh 4"}));
    QVERIFY(applied.counter.ok());
    QVERIFY(applied.config.ok());
    QVERIFY(f.station.settings == taken);
    QCOMPARE(f.dir.get("konfig.ini"), lines_bytes(config_lines(taken)));
    // The 250 passed in is written as the counter's first line.
    QCOMPARE(f.dir.get("nast_dok.txt"), QByteArray("250\r\n2026-12-12\r\n"));
    QCOMPARE(f.station.document_counter.next, 250);
}

// Another station took numbers while the window was open: OK without a
// change of the number must not wind the counter back.
void TestApplySettings::unchanged_number_is_not_written_back()
{
    StationFixture f;
    f.dir.put("nast_dok.txt", "31\r\n2026-12-12\r\n");
    QStringList order;
    const SettingsApplied applied =
        apply_settings(f.station, f.station.settings, std::nullopt, recording(&order, f.station));
    QVERIFY(applied.counter.ok());
    QCOMPARE(f.dir.get("nast_dok.txt"), QByteArray("31\r\n2026-12-12\r\n"));
}

void TestApplySettings::failed_save_keeps_settings_in_force()
{
    StationFixture f;
    f.dir.put("konfig.ini", "Numer_portu=2\r\n");
    Settings taken = f.station.settings;
    taken.Numer_portu = 5;
    // Every rename call, from the first on, fails. Both saves fail as a result, and the plan is
    // cleared right after the call so later tests write normally.
    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Fail;
    plan.only = file_io::FaultPlan::RenameCall;
    plan.at_call = 1;
    plan.persistent = true;
    file_io::set_fault_plan(plan);
    QStringList order;
    const SettingsApplied applied =
        apply_settings(f.station, taken, 9, recording(&order, f.station));
    file_io::clear_fault_plan();
    QCOMPARE(applied.config.status, Result::Failed);
    QCOMPARE(applied.counter.status, Result::Failed);
    QVERIFY(applied.config.error.text().startsWith("Błąd zapisu pliku konfiguracyjnego"));
    // The new port stays in force in memory, though konfig.ini keeps Numer_portu=2 and no counter
    // file is created.
    QCOMPARE(f.station.settings.Numer_portu, 5);
    QCOMPARE(f.dir.get("konfig.ini"), QByteArray("Numer_portu=2\r\n"));
    QVERIFY(!QFile::exists(f.station.data.nast_dok()));
}

// Another station holding the folder's lock (a thread of this process takes
// turns with the others as another station would): konfig.ini is not written
// until it lets go.
void TestApplySettings::saved_only_when_the_folder_is_free()
{
    StationFixture f;
    f.dir.put("konfig.ini", "Numer_portu=2\r\n");
    Settings taken = f.station.settings;
    taken.Numer_portu = 5;
    // held is atomic because the thread sets it while the main thread polls it. seen_while_held is
    // only read after join.
    std::atomic<bool> held = false;
    QByteArray seen_while_held;
    std::thread holder([&] {
        DataLock lock(f.station.data.dir, QStringLiteral("inne stanowisko"));
        held = lock.held();
        QThread::msleep(300);
        seen_while_held = f.dir.get("konfig.ini");
    });
    // Waits until the thread owns the lock, so apply_settings starts while the folder is taken.
    // The thread reads konfig.ini after 300 ms, still holding the lock.
    while (!held)
        QThread::msleep(5);
    QStringList order;
    const SettingsApplied applied =
        apply_settings(f.station, taken, std::nullopt, recording(&order, f.station));
    holder.join();
    // An unchanged file during the hold shows that apply_settings waited for the lock before
    // writing.
    QCOMPARE(seen_while_held, QByteArray("Numer_portu=2\r\n"));
    QVERIFY(applied.config.ok());
    QCOMPARE(f.dir.get("konfig.ini"), lines_bytes(config_lines(taken)));
}

QTEST_GUILESS_MAIN(TestApplySettings)
#include "tst_apply_settings.moc"
