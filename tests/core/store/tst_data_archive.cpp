/*
 * Checks archive_data_folder, which packs a station's data folder into a zip file. A helper fills
 * a scratch data folder with text, binary, empty and nested files, plus a temporary file and a
 * lock, and records what the archive should hold under "dane/". Another helper reads the zip back
 * with libzip. The tests compare entries byte for byte, check the progress callback and entry
 * times, and make either the write or the final rename fail to confirm that no archive is left
 * behind.
 */
#include "core/store/data_archive.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"
#include "support/core/scratch_station.h"
#include "support/core/test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

// Every entry of a zip file and its bytes, read back with the library.
QMap<QString, QByteArray> entries_of(const QString &path, QMap<QString, qint64> *times = nullptr)
{
    QMap<QString, QByteArray> out;
    int err = 0;
    // ZIP_CHECKCONS makes opening fail on an inconsistent archive. The map then comes back empty
    // and cannot equal the expected entries.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        const zip_int64_t n = f ? zip_fread(f, bytes.data(), st.size) : -1;
        if (f)
            zip_fclose(f);
        // A short or failed read stores a marker instead of partial bytes, so the failing
        // comparison shows which entry broke.
        if (n != zip_int64_t(st.size))
            bytes = "<unreadable>";
        out.insert(QString::fromUtf8(st.name), bytes);
        if (times)
            times->insert(QString::fromUtf8(st.name), qint64(st.mtime));
    }
    zip_close(z);
    return out;
}

QStringList files_in(const QString &dir)
{
    // Hidden files are listed too, so a dot-named temporary file left in the target would be seen.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestDataArchive : public QObject
{
    Q_OBJECT
private slots:
    void every_data_file_byte_for_byte();
    void unwritable_target_leaves_no_archive();
    void failed_rename_leaves_no_archive();

private:
    void fill(const ScratchStation &st);
    QMap<QString, QByteArray> expected_;
};

void TestDataArchive::fill(const ScratchStation &st)
{
    expected_.clear();
    QByteArray month;
    // Each line is CP1250-encoded with non-ASCII letters, so the archive must keep these bytes
    // unchanged rather than re-encode them.
    for (int i = 0; i < 3000; ++i)
        month += cp1250_encode(QStringLiteral("dw-%1/2026\tPO %1\tŻwir płukany\t32000\r\n").arg(i));
    const QMap<QString, QByteArray> files = {
        {"plac.txt", lines_bytes({"dw-1/2026\tPO 1\t2026-12-12, 08:00:00"})},
        {"202612.txt", month},
        {"klient.txt", cp1250_encode("Łąka sp. z o.o.\t\tŁĄKA\r\n")},
        {"nast_dok.txt", "17\r\n2026-12-12\r\n"},
        {"pusty.txt", QByteArray()},
        {"operator.txt", QByteArray("\x01\x00\xff\x7f", 4)},
        // What a restore needs besides the text files.
        {"konfig.ini", "Numer_portu=1\r\n"},
        {"logo.png", "\x89PNG"},
        {"WZOR_karty_ewidencji_odpadu.xls", "form"},
        {"dziennik/202612_waga1.txt", "journal line\r\n"},
        {"zdjecia/202612/dw-1-2026_first_kamera1.jpg", "\xff\xd8jpeg"},
    };
    for (auto it = files.begin(); it != files.end(); ++it) {
        QDir(st.data_dir()).mkpath(QFileInfo(it.key()).path());
        st.put(it.key(), it.value());
        // Archive entries carry the data folder's relative path under "dane/", so the expected map
        // uses the same prefix.
        expected_.insert("dane/" + it.key(), it.value());
    }
    // A write under way elsewhere, and the lock: not data.
    st.put(".202612.txt.host-1-1.tmp", "half");
    st.put("blokada.lck", "someone\n");
}

void TestDataArchive::every_data_file_byte_for_byte()
{
    ScratchStation st;
    fill(st);
    QTemporaryDir target;
    const QString path = target.filePath("Arch_vorlan_20261212_080000.zip");
    QList<int> steps;
    const Result r = archive_data_folder(st.data_dir(), path, [&](int p) { steps << p; });
    QVERIFY2(r.ok(), qPrintable(r.error.text() + " " + r.error.detail));
    QMap<QString, qint64> times;
    QCOMPARE(entries_of(path, &times), expected_);
    const qint64 modified = QFileInfo(st.data_file("202612.txt")).lastModified().toSecsSinceEpoch();
    // DOS times in the archive keep even seconds.
    QVERIFY(qAbs(times.value("dane/202612.txt") - modified) <= 2);
    QVERIFY(!steps.isEmpty());
    // The number of steps is not fixed; the test requires only at least one report and a last
    // value of 100.
    QCOMPARE(steps.last(), 100);
    // Only the archive is left in the target, and the data are untouched.
    QCOMPARE(files_in(target.path()), QStringList{"Arch_vorlan_20261212_080000.zip"});
    QCOMPARE(st.get("202612.txt"), expected_.value("dane/202612.txt"));
    // None but the scratch file planted above.
    QVERIFY(QFile::remove(st.data_file(".202612.txt.host-1-1.tmp")));
    // With the planted file removed, any other scratch file would mean archiving wrote into the
    // data folder.
    QVERIFY(!has_leftovers(st.data_dir()));
}

void TestDataArchive::unwritable_target_leaves_no_archive()
{
    ScratchStation st;
    fill(st);
    QTemporaryDir target;
    // FS_IMMUTABLE_FL is the Linux inode flag that forbids creating entries in the folder. Setting
    // it usually needs extra privilege, hence the skip.
    FileAttribute locked(target.path(), FS_IMMUTABLE_FL);
    if (!locked.ok)
        QSKIP("the file system or the user cannot make a folder immutable");
    const QString path = target.filePath("Arch_vorlan_20261212_080000.zip");
    const Result r = archive_data_folder(st.data_dir(), path);
    QCOMPARE(r.status, Result::Failed);
    QVERIFY(!r.error.detail.isEmpty());
    // Nothing may remain in the target, not even a partial temporary file.
    QCOMPARE(files_in(target.path()), QStringList());
}

// The archive is complete but cannot take its name (a full or failing
// target at the last step): nothing is left under either name.
void TestDataArchive::failed_rename_leaves_no_archive()
{
    ScratchStation st;
    fill(st);
    QTemporaryDir target;
    const QString path = target.filePath("Arch_vorlan_20261212_080000.zip");
    file_io::FaultPlan plan;
    plan.kind = file_io::FaultPlan::Fail;
    plan.only = file_io::FaultPlan::RenameCall;
    // The first rename call fails with ENOSPC, so the archive is written in full and only taking
    // its final name fails.
    plan.at_call = 1;
    plan.err = ENOSPC;
    file_io::set_fault_plan(plan);
    const Result r = archive_data_folder(st.data_dir(), path);
    // The plan is cleared before any check can return early, so a failing comparison cannot leave
    // the fault armed for later code.
    file_io::clear_fault_plan();
    QCOMPARE(r.status, Result::Failed);
    // The error detail must include the system's text for the injected error.
    QVERIFY2(r.error.detail.contains(file_io::error_text(ENOSPC)), qPrintable(r.error.detail));
    QCOMPARE(files_in(target.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestDataArchive)
#include "tst_data_archive.moc"
