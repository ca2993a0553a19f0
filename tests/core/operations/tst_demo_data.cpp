// The demo data set that run.sh and the package's "--demo" copy for a first
// look at the program: it reads as a station reads it and looks like a real
// weighbridge's, so the operator meets no warning and no absurd sum on it.
#include "core/app/startup_checks.h"
#include "core/bdo/bdo_weighing.h"
#include "core/masterdata/master_forms.h"
#include "core/operations/queries.h"
#include "core/station/clock.h"
#include "core/station/station.h"
#include "core/store/texts.h"
#include "core/weighing/weighing_values.h"
#include "support/core/scratch_station.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestDemoData : public QObject
{
    Q_OBJECT

    ScratchStation work;
    FixedClock clock{make_datetime(2026, 12, 12, 10, 0, 5)};
    Station station;

    QList<m_record> materials()
    {
        QList<MaterialRow> rows;
        QList<StoreError> problems;
        if (!material_rows(station, {}, &rows, &problems).ok() || !problems.isEmpty())
            return {};
        QList<m_record> list;
        for (const MaterialRow &row : rows)
            list << row.material;
        return list;
    }

    // The gross value the weighing document shows for `tonnes` of a
    // material picked from the list, in the station's mass unit.
    double gross_value(const m_record &m, double tonnes) const
    {
        const double mass = station.settings.Masa_w_Mg ? tonnes : tonnes * 1000;
        const MoneyResult money = compute_money(money_text(m.price_net), m.vat, mass);
        return money.status == MoneyResult::Computed ? money.total_gross : -1;
    }

private slots:
    void initTestCase()
    {
        const QDir demo(qEnvironmentVariable("WAGA_SOURCE_DIR") + "/data/dane");
        QVERIFY(demo.exists());
        for (const QString &name : demo.entryList(QDir::Files))
            QVERIFY(QFile::copy(demo.filePath(name), work.data_file(name)));
        station.working_directory = work.working_directory();
        station.data = DataFolder::in_working_directory(work.working_directory());
        station.clock = &clock;
        station.monotonic = &clock;
        QVERIFY(load_station(station, "PDF", {"PDF"}).ok());
    }

    // The client editor warns of a NIP whose check digit does not agree;
    // the vehicles' lines carry their client's NIP into the document too.
    void every_nip_passes_its_check()
    {
        QList<ClientRow> clients;
        QVERIFY(client_rows(station, {}, &clients).ok());
        QVERIFY(clients.size() >= 3);
        for (const ClientRow &row : clients)
            QVERIFY2(check_nip(row.client.nip) == NipCheck::Valid,
                     qPrintable(row.client.name + ": " + row.client.nip));
        QList<VehicleRow> vehicles;
        QVERIFY(vehicle_rows(station, {}, &vehicles).ok());
        QVERIFY(!vehicles.isEmpty());
        for (const VehicleRow &row : vehicles) {
            const QString registry = row.line.section(QLatin1Char('\t'), 0, 0);
            const VehicleLookup known = known_vehicle(station, registry);
            QVERIFY2(known.found, qPrintable(registry));
            QVERIFY2(check_nip(known.client_nip) == NipCheck::Valid,
                     qPrintable(registry + ": " + known.client_nip));
        }
    }

    // Prices are per unit of the station's mass: a price per tonne read
    // per kilogram makes a load of sand cost a million.
    void prices_suit_the_mass_unit()
    {
        QVERIFY(!station.settings.Masa_w_Mg);
        QCOMPARE(station.settings.mass_unit(), QStringLiteral("kg"));
        const QList<m_record> list = materials();
        QVERIFY(!list.isEmpty());
        bool sand = false;
        for (const m_record &m : list) {
            // A tonne of anything a weighbridge weighs costs between a
            // zloty and a few thousand.
            const double tonne = gross_value(m, 1);
            QVERIFY2(tonne >= 1 && tonne <= 5000, qPrintable(m.name + ": " + money_text(tonne)));
            if (m.name.startsWith(QLatin1String("Piasek"))) {
                sand = true;
                const double load = gross_value(m, 25);
                QVERIFY2(load >= 100 && load <= 5000, qPrintable(money_text(load)));
            }
        }
        QVERIFY(sand);
    }

    // A waste is confirmed in BDO by its material's code, which the demo's
    // waste must have for its weigh-out to offer a transfer card.
    void waste_materials_have_their_codes()
    {
        int wastes = 0;
        for (const m_record &m : materials()) {
            if (!m.name.startsWith(QLatin1String("Odpady")) &&
                !m.name.startsWith(QString::fromUtf8("Złom")))
                continue;
            ++wastes;
            WasteReceipt received;
            received.waste_code = m.code;
            received.net_kg = 8000;
            QVERIFY2(card_refusal(received).isEmpty(),
                     qPrintable(m.name + ": " + m.code + ": " + card_refusal(received)));
        }
        QCOMPARE(wastes, 2);
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demo_data.moc"
