// The list of automatically captured weighings: choosing, deleting one time
// (every line of it, after one question that says how many), deleting all
// of what is listed, and a file with a line that cannot be read.
#include "gui/weighing/CapturedWeighingsDialog.h"

#include "support/gui/master_fixture.h"

#include <QPushButton>
#include <QTreeWidget>

class TestCapturedWeighingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void choose_needs_a_row();
    void delete_one_time_and_all();
};

void TestCapturedWeighingsWindow::choose_needs_a_row()
{
    MasterFixture f;
    CapturedWeighingsDialog w(f.station, f.dialogs);
    w.fill();
    QCOMPARE(w.row_count(), 0);
    w.findChild<QPushButton *>("BBok")->click();
    QCOMPARE(f.dialogs.errors(), QStringList{"Nie wybrano żadnego ważenia!"});
    f.dialogs.clear();
    w.findChild<QPushButton *>("BBdelete")->click();
    QCOMPARE(f.dialogs.errors(), QStringList{"Nie wskazano ważenia!"});
}

void TestCapturedWeighingsWindow::delete_one_time_and_all()
{
    MasterFixture f;
    f.dir.put("auto_waga.txt", "2026-12-08, 22:41:07\t15000\r\n"
                               "bez czasu\r\n"
                               "2026-12-08, 23:10:00\t9000\r\n"
                               "2026-12-08, 22:41:07\t15020\r\n");
    CapturedWeighingsDialog w(f.station, f.dialogs);
    w.fill();
    QCOMPARE(w.row_count(), 3);
    // The line to mend is named; the rest is listed.
    QCOMPARE(f.dialogs.texts().size(), 1);
    QVERIFY2(f.dialogs.texts()[0].contains(u"wiersz 2"), qPrintable(f.dialogs.texts()[0]));

    f.dialogs.clear();
    f.dialogs.answer(Dialogs::Answer::Yes);
    w.findChild<QPushButton *>("BBdelete")->click(); // the first row is selected
    QCOMPARE(f.dialogs.texts().size(), 1);
    QVERIFY2(f.dialogs.texts()[0].contains(u"ważeń o tym czasie: 2"),
             qPrintable(f.dialogs.texts()[0]));
    QCOMPARE(w.row_count(), 1);
    QCOMPARE(f.dir.get("auto_waga.txt"), QByteArray("bez czasu\r\n2026-12-08, 23:10:00\t9000\r\n"));

    // A capture written after the list was read is not deleted unseen.
    f.dir.put("auto_waga.txt", f.dir.get("auto_waga.txt") + "2026-12-09, 01:00:00\t7000\r\n");
    f.dialogs.answer(Dialogs::Answer::Yes);
    w.findChild<QPushButton *>("BBdelete_all")->click();
    QCOMPARE(w.row_count(), 0);
    QCOMPARE(f.dir.get("auto_waga.txt"), QByteArray("bez czasu\r\n2026-12-09, 01:00:00\t7000\r\n"));
    QVERIFY(f.dialogs.all_answers_used());
}

QTEST_MAIN(TestCapturedWeighingsWindow)
#include "tst_captured_weighings_window.moc"
