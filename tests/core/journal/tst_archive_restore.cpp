// The data archive is a backup: unpacked into an empty working directory it
// gives back every file of the data folder, and the weighing journals check
// out there as they did where the archive was made.
#include "core/journal/verify_cli.h"
#include "core/store/data_archive.h"

#include "support/core/operation_catalogue.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

// Unpacks every entry of `archive` under `dir`, as unzip would.
bool unpack(const QString &archive, const QString &dir)
{
    int err = 0;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks on opening, so an inconsistent
    // archive fails here rather than midway.
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z)
        return false;
    bool ok = true;
    // Stops at the first failed entry. Each entry's name is taken as a UTF-8 path relative to dir,
    // and its folders are created before writing.
    for (zip_int64_t i = 0; ok && i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // The read must return exactly st.size bytes; a short read counts as failure, and the file
        // is still closed.
        ok = f && zip_fread(f, bytes.data(), st.size) == zip_int64_t(st.size);
        if (f)
            zip_fclose(f);
        const QString path = QDir(dir).filePath(QString::fromUtf8(st.name));
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ok = ok && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }
    zip_close(z);
    return ok;
}

// Every file under `dir` and its bytes, but the lock.
QMap<QString, QByteArray> tree(const QString &dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The lock file is skipped on both sides, so its presence in only one folder does not fail
        // the comparison.
        if (path.endsWith(QLatin1String("blokada.lck")))
            continue;
        QFile f(path);
        // Keys are paths relative to dir, so two trees in different places compare equal when
        // their contents match. An unreadable file keeps its key with a marker value.
        out[QDir(dir).relativeFilePath(path)] =
            f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    }
    return out;
}

// Runs the verify command with no arguments in working_directory, returns its exit code, and puts
// stdout followed by stderr into said.
int verify(const QString &working_directory, QString *said)
{
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = run_verify_command({}, working_directory, out, err);
    *said = QString::fromUtf8(out.data() + err.data());
    return code;
}

} // namespace

class TestArchiveRestore : public QObject
{
    Q_OBJECT
private slots:
    void restored_folder_is_the_folder_and_verifies();
};

void TestArchiveRestore::restored_folder_is_the_folder_and_verifies()
{
    QTemporaryDir station_dir;
    catalogue::Probe probe(station_dir.path());
    Station &s = probe.station;
    // Fixture records first, then two journalled operations, so the journal folder exists and
    // December verifies before archiving.
    catalogue::write_fixture(s.data.dir);
    // Weighings stored through the journal, and what a station keeps
    // besides its text files.
    QVERIFY(catalogue::operations().value("single")(s));
    QVERIFY(catalogue::operations().value("initial")(s));
    // Files besides the record files, one of them in a nested folder, to show the archive carries
    // every file and folder of the data folder.
    const QMap<QString, QByteArray> extra = {
        {"konfig.ini", "Numer_portu=1\r\n"},
        {"logo.png", "\x89PNG\r\n"},
        {"WZOR_karty_przekazania_odpadu.xls", "form"},
        {"zdjecia/202612/dw-5-2026_second_kamera1.jpg", "\xff\xd8jpeg"},
    };
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        QDir().mkpath(QFileInfo(s.data.file(it.key())).path());
        QFile f(s.data.file(it.key()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
    QVERIFY(QDir(s.data.dir + "dziennik").exists());
    QString said_before;
    QCOMPARE(verify(station_dir.path(), &said_before), kVerifyHolds);
    QVERIFY2(said_before.contains("2026-12: zgodny"), qPrintable(said_before));

    QTemporaryDir target;
    const QString archive = target.filePath("Arch_vorlan_20261212_100000.zip");
    // The archive holds the data folder under dane/. The restored comparison below reads
    // restored/dane, and verify runs from restored as its working directory.
    const Result packed = archive_data_folder(s.data.dir, archive);
    QVERIFY2(packed.ok(), qPrintable(packed.error.text() + " " + packed.error.detail));

    QTemporaryDir restored;
    QVERIFY(unpack(archive, restored.path()));
    QString said_after;
    QCOMPARE(verify(restored.path(), &said_after), kVerifyHolds);
    // The restored folder's verify output must be the same text as before archiving, not merely a
    // pass.
    QCOMPARE(said_after, said_before);
    QCOMPARE(tree(restored.path() + "/dane"), tree(s.data.dir));
}

QTEST_GUILESS_MAIN(TestArchiveRestore)
#include "tst_archive_restore.moc"
