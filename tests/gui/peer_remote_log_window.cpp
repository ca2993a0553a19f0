// The main window with its remote log on a real MariaDB server, reached
// through a relay that stands for the network: the operator's weighings and
// the window's events arrive; while the server is away the weighing is stored
// and printed as ever, no message is shown, and its row arrives later.

#include "core/remotelog/remote_log.h"
#include "core/scale/scale.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"
#include "gui/app/MainWindow.h"
#include "gui/app/Startup.h"
#include "gui/weighing/WeighingDocumentDialog.h"
#include "support/core/delaying_proxy.h"
#include "support/core/remote_server.h"
#include "support/gui/main_window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Two paths reach the same server: admin_ connects with admin_config() directly, while the station
// under test connects through the DelayingProxy port given to station_config(), so stopping the
// proxy cuts off only the window.
class PeerRemoteLogWindow : public QObject
{
    Q_OBJECT

    OdbcConnection admin_;

    // Connects lazily, so a connection lost between tests is opened again. A failed query is only
    // warned about and returns what it holds, so a QTRY_ comparison keeps retrying rather than
    // failing at once. Each row comes as strings; a count gives {{"1"}}.
    QList<QStringList> rows(const QString &sql)
    {
        QList<QStringList> result;
        QString error;
        if (!admin_.connected())
            admin_.connect(remote_connection_string(remote_server::admin_config()), 5, &error);
        if (!admin_.query({sql, {}}, &result, &error))
            qWarning() << error;
        return result;
    }

private slots:
    // The tables are reset once for the class, so the counts and the event list compared later
    // hold only what this run wrote.
    void initTestCase()
    {
        const QString problem = remote_server::ensure_running();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QString error;
        QVERIFY2(admin_.connect(remote_connection_string(remote_server::admin_config()), 5, &error),
                 qPrintable(error));
        QVERIFY2(remote_server::reset_tables(admin_, &error), qPrintable(error));
    }

    // The station files give it the material Piasek and a VAT rate, both used by the final
    // weighing later on.
    void weighings_and_events_reach_the_server()
    {
        DelayingProxy proxy(remote_server::port());
        QVERIFY(proxy.start());
        MainWindowFixture f;
        ScratchStation &st = f.station();
        st.put("konfig.ini", "Masa_w_Mg=0\r\n");
        st.put("vat.txt", "23\r\n");
        st.put("material.txt", cp1250_encode("Piasek\t0\t0\tT\t10.00\t23\t12.30\t1\t0\r\n"));
        QVERIFY(remote_server::write_config(st.data_file(RemoteConfig::file_name()),
                                            remote_server::station_config(proxy.port()))
                    .ok());
        MainWindow *w = f.start();
        QVERIFY(w);

        f.set_weight(30000);
        // Each handler is registered before its click, since the document dialog is modal and the
        // click does not return until it closes. The first initial weighing is cancelled; the
        // second is saved with the registry number.
        when_document_shows(
            [](WeighingDocumentDialog *d) { d->findChild<QPushButton *>("BBcancel")->click(); });
        w->findChild<QPushButton *>("BBweight1")->click();
        when_document_shows([](WeighingDocumentDialog *d) {
            d->findChild<QComboBox *>("CBregistry")->setEditText("PKA 12345");
            d->findChild<QPushButton *>("BBok")->click();
        });
        w->findChild<QPushButton *>("BBweight1")->click();
        // A final weighing begun and cancelled.
        when_document_shows(
            [](WeighingDocumentDialog *d) { d->findChild<QPushButton *>("BBcancel")->click(); });
        w->findChild<QPushButton *>("BBweight2")->click();
        // Waiting for the cancelled final weighing's event makes sure every event so far has
        // reached the server before the proxy stops.
        QTRY_COMPARE(rows("select count(*) from QX_LOG_EVENT_NORDKLIENT where EVENT_ID = 22"),
                     (QList<QStringList>{{"1"}}));

        // The server goes away before the vehicle leaves.
        proxy.stop();
        f.dialogs.clear();
        // The clock and weight set here give the expected TIME2 of 08.40.00 and a net of 30000 -
        // 12000 = 18000.
        f.clock.set(make_datetime(2026, 12, 12, 8, 40, 0));
        f.set_weight(12000);
        when_document_shows([](WeighingDocumentDialog *d) {
            d->findChild<QLineEdit *>("Ematerial_name")->setText("Piasek");
            // Queued before OK is clicked: OK opens the modal print preview, and this timer then
            // runs inside the preview's event loop and confirms it.
            QTimer::singleShot(0, [] {
                QWidget *preview = QApplication::activeModalWidget();
                QCOMPARE(preview->objectName(), QStringLiteral("TFprint_preview"));
                preview->findChild<QPushButton *>("BBok")->click();
            });
            d->findChild<QPushButton *>("BBok")->click();
        });
        w->findChild<QPushButton *>("BBweight2")->click();
        // The weighing is still written to the month file, and no dialog text appears, although
        // the server cannot be reached.
        QVERIFY(st.get("202612.txt").startsWith("PKA 12345\tdw-1/2026\t"));
        QCOMPARE(f.dialogs.texts(), QStringList());
        QTRY_COMPARE(w->remote_log().status().events_dropped, 2); // 20 and 21
        // The weighing row is kept for later, and the status label shows the waiting count.
        QCOMPARE(w->remote_log().status().rows_waiting, 1);
        auto *status = w->findChild<QLabel *>("Lremote_log");
        QVERIFY(status);
        QTRY_VERIFY2(status->text().contains(QStringLiteral("oczekuje 1")),
                     qPrintable(status->text()));
        QCOMPARE(rows("select count(*) from QX_LOG_WEIGHT_NORDKLIENT"),
                 (QList<QStringList>{{"0"}}));

        // Back again: the waiting row arrives once; closing is logged.
        QVERIFY(proxy.start());
        // The longer timeout allows for the reconnection. Exactly one row is expected, so the
        // waiting row must not be sent twice.
        QTRY_COMPARE_WITH_TIMEOUT(
            rows("select WEIGHT_DOC,REGISTRY,WEIGHT_TYPE,TIME1,TIME2,WEIGHT1,WEIGHT2,WEIGHT_NET,"
                 "MATERIAL_NAME,USER from QX_LOG_WEIGHT_NORDKLIENT"),
            (QList<QStringList>{{"dw-1/2026", "PKA 12345", "2", "2026-12-12, 08.00.00",
                                 "2026-12-12, 08.40.00", "30000.00", "12000.00", "18000.00",
                                 "Piasek", "ADMINISTRATOR"}}),
            15000);
        // Closing the window and stopping the fixture log the closing event (ID 2) that ends the
        // list; event ID 3 is left out of the comparison.
        w->close();
        f.stop();
        QTRY_COMPARE(
            rows("select EVENT_ID,VALUE,INFO from QX_LOG_EVENT_NORDKLIENT where EVENT_ID <> 3 "
                 "order by ID"),
            (QList<QStringList>{{"1", "0.00", "ADMINISTRATOR (4.13.7)"},
                                {"10", "30000.00", "1"},
                                {"12", "30000.00", "1"},
                                {"10", "30000.00", "1"},
                                {"11", "30000.00", "dw-1/2026 PKA 12345"},
                                {"20", "30000.00", "dw-1/2026 PKA 12345"},
                                {"22", "30000.00", "dw-1/2026 PKA 12345"},
                                {"2", "0.00", "ADMINISTRATOR (4.13.7)"}}));
    }
};

QTEST_MAIN(PeerRemoteLogWindow)
#include "peer_remote_log_window.moc"
