#include "core/store/codepage.h"
#include "core/store/fields.h"
#include "core/store/text_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QByteArray read_bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestTextFile : public QObject
{
    Q_OBJECT
private slots:
    void codepage_round_trip();
    void codepage_polish_letter_anywhere();
    void codepage_unencodable();
    void fields_data();
    void fields();
    void join_keeps_records_whole();
    void read_line_ends();
    void kernel_files_read_to_their_end_data();
    void kernel_files_read_to_their_end();
    void scan_takes_lines_across_pieces_data();
    void scan_takes_lines_across_pieces();
    void append_creates_and_appends();
    void rewrite_rules();
    void rewrite_stop_leaves_file_as_it_was();
    void rewrite_drop_all_leaves_empty_file();
    void rewrite_missing_file();
    void rewrite_into_missing_folder_fails_cleanly();
    void killed_writer_leaves_old_or_new();

private:
    QTemporaryDir dir_;
};

void TestTextFile::codepage_round_trip()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = cp1250_decode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(cp1250_encode(text), all);
    // The Polish letters are where Windows-1250 puts them.
    QCOMPARE(cp1250_encode(QString::fromUtf8("ąęłńóśźżĄĘŁŃÓŚŹŻ€")),
             QByteArray("\xB9\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xCA\xA3\xD1\xD3\x8C\x8F\xAF\x80"));
}

// Text is mostly ASCII and decoded eight bytes at a time: a Polish letter at
// any place of a longer text must still come out as itself.
void TestTextFile::codepage_polish_letter_anywhere()
{
    const QString letters = QStringLiteral("łŹ„");
    for (const QChar letter : letters) {
        for (int at = 0; at < 19; ++at) {
            QString text(19, QLatin1Char('a'));
            text[at] = letter;
            QCOMPARE(cp1250_decode(cp1250_encode(text)), text);
        }
    }
}

void TestTextFile::codepage_unencodable()
{
    QCOMPARE(cp1250_encode(QString::fromUtf8("a字b✓")), QByteArray("a?b?"));
}

void TestTextFile::fields_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("value");
    QTest::newRow("first") << "a\tb\tc" << 1 << "a";
    QTest::newRow("last") << "a\tb\tc" << 3 << "c";
    QTest::newRow("beyond the line") << "a\tb" << 5 << "";
    QTest::newRow("empty middle") << "a\t\tc" << 2 << "";
    QTest::newRow("empty line") << "" << 1 << "";
    QTest::newRow("number 0") << "a" << 0 << "";
}

void TestTextFile::fields()
{
    QFETCH(QString, line);
    QFETCH(int, number);
    QFETCH(QString, value);
    QCOMPARE(field(line, number), value);
}

void TestTextFile::join_keeps_records_whole()
{
    QCOMPARE(join_fields({"a\tb", "c\r\nd", ""}), QStringLiteral("a b\tc  d\t"));
}

void TestTextFile::read_line_ends()
{
    const QString path = dir_.filePath("ends.txt");
    write_bytes(path, "one\r\ntwo\nthree\r\n\r\nlast");
    QStringList lines;
    QCOMPARE(read_lines(path, &lines).affected, 5);
    QCOMPARE(lines, QStringList({"one", "two", "three", "", "last"}));
    QCOMPARE(read_lines(dir_.filePath("none.txt"), &lines).status, Result::Missing);
    QVERIFY(lines.isEmpty());
}

// The kernel's files report a size of 0 and are made as they are read: the
// readers that size a read by the file would find them empty.
void TestTextFile::kernel_files_read_to_their_end_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("held"); // what the file holds, near its end for the map
    QTest::newRow("mount table") << "/proc/self/mountinfo" << QByteArray(" / / ");
    // Longer than the first piece a whole read takes.
    QTest::newRow("memory map") << "/proc/self/maps" << QByteArray("[stack]");
}

void TestTextFile::kernel_files_read_to_their_end()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, held);
    QByteArray whole;
    QVERIFY(read_file_bytes(path, &whole).ok());
    QVERIFY2(whole.contains(held) && whole.endsWith('\n'), whole.right(200).constData());
    QByteArray scanned;
    QVERIFY(scan_raw_lines(path, [&](QByteArrayView line, int) {
                scanned += line.toByteArray() + '\n';
                return true;
            }).ok());
    QVERIFY2(scanned.contains(held), scanned.right(200).constData());
}

// A scan reads a file in pieces of 256 KiB; a line cut by the seam of two
// pieces must come out as the whole-file reading gives it, line end and all.
void TestTextFile::scan_takes_lines_across_pieces_data()
{
    constexpr qsizetype kSeam = 256 * 1024;
    QTest::addColumn<qsizetype>("before");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("CR and LF on both sides of a seam") << kSeam - 1 << QByteArray("\r\nafter\r\n");
    QTest::newRow("LF last in a piece") << kSeam - 1 << QByteArray("\nafter\n");
    QTest::newRow("LF first in a piece") << kSeam << QByteArray("\nafter\n");
    QTest::newRow("empty lines across a seam") << kSeam - 2 << QByteArray("\r\n\r\n\r\nafter");
    QTest::newRow("file ends on a seam") << kSeam - 2 << QByteArray("\r\n");
    QTest::newRow("last line without line end past a seam") << kSeam + 5 << QByteArray();
    QTest::newRow("line longer than a piece")
        << qsizetype(10) << QByteArray(3 * kSeam, 'L') + "\r\nafter\r\n";
    QTest::newRow("second seam") << 2 * kSeam - 1 << QByteArray("\r\nx");
    QTest::newRow("Polish letters on a seam")
        << kSeam - 1 << cp1250_encode(QStringLiteral("óła\tŹ\r\nżółw"));
}

void TestTextFile::scan_takes_lines_across_pieces()
{
    QFETCH(qsizetype, before);
    QFETCH(QByteArray, tail);
    // Numbered lines up to `before` bytes, the last one left open.
    QByteArray bytes;
    for (int n = 0; bytes.size() + 20 < before; ++n)
        bytes += "line " + QByteArray::number(n) + "\r\n";
    bytes += QByteArray(before - bytes.size(), 'z');
    bytes += tail;
    const QString path = dir_.filePath("pieces.txt");
    write_bytes(path, bytes);
    const QList<QByteArray> whole = split_raw_lines(bytes);

    QList<QByteArray> lines;
    Result read = scan_raw_lines(path, [&](QByteArrayView line, int number) {
        lines.append(line.toByteArray());
        return number == lines.size();
    });
    QVERIFY(read.ok());
    QCOMPARE(read.affected, int(whole.size()));
    QCOMPARE(lines.size(), whole.size());
    for (qsizetype i = 0; i < whole.size(); ++i)
        QVERIFY2(lines[i] == whole[i], qPrintable(QStringLiteral("line %1").arg(i + 1)));

    // A reader that stops at the line on the seam gets no more.
    const int stop = int(bytes.left(before).count('\n')) + 1;
    int visited = 0;
    read = scan_raw_lines(path, [&](QByteArrayView, int number) {
        ++visited;
        return number < stop;
    });
    QVERIFY(read.ok());
    QCOMPARE(visited, stop);
    QCOMPARE(read.affected, stop);
}

void TestTextFile::append_creates_and_appends()
{
    const QString path = dir_.filePath("append.txt");
    QVERIFY(append_line(path, QString::fromUtf8("Łódź\t1")).ok());
    QVERIFY(append_line(path, QStringLiteral("b")).ok());
    QCOMPARE(read_bytes(path), QByteArray("\xA3\xF3"
                                          "d\x9F\t1\r\nb\r\n"));
    // A last line cut short keeps to itself; the new line starts afresh.
    const QString torn = dir_.filePath("torn.txt");
    write_bytes(torn, "whole\r\nhal");
    QVERIFY(append_line(torn, QStringLiteral("next")).ok());
    QCOMPARE(read_bytes(torn), QByteArray("whole\r\nhal\r\nnext\r\n"));
    const Result failed = append_line(dir_.filePath("no/such/dir/x.txt"), "x");
    QVERIFY(failed.failed());
    QCOMPARE(failed.error.key, QStringLiteral("M_STORE_WRITE_FAILED"));
    QVERIFY(!failed.error.detail.isEmpty()); // the system's words, for the journal
}

void TestTextFile::rewrite_rules()
{
    const QString path = dir_.filePath("rewrite.txt");
    // Line 2 holds an undefined byte and line 4 has no CR: copies keep their
    // bytes, every written line ends with CR LF.
    write_bytes(path, "keep\r\nk\x81p\r\ndrop\r\nnocr\nold\r\n");
    const Result s = rewrite_file(path, [](const QString &line, int number) {
        if (line == QLatin1String("drop"))
            return LineAction::drop();
        if (number == 5)
            return LineAction::replace(QString::fromUtf8("nowa ł"));
        return LineAction::copy();
    });
    QVERIFY(s.ok());
    QCOMPARE(read_bytes(path), QByteArray("keep\r\nk\x81p\r\nnocr\r\nnowa \xB3\r\n"));
    // No scratch file is left behind.
    QCOMPARE(QDir(dir_.path()).entryList({"rewrite.txt*"}, QDir::Files).size(), 1);
}

void TestTextFile::rewrite_stop_leaves_file_as_it_was()
{
    const QString path = dir_.filePath("stop.txt");
    write_bytes(path, "a\r\nb\r\nc\r\n");
    const Result stopped = rewrite_file(path, [&](const QString &line, int number) {
        return line == QLatin1String("b")
                   ? LineAction::stop(StoreError::at_line(path, number, QStringLiteral("zła")))
                   : LineAction::drop();
    });
    QVERIFY(stopped.failed());
    QCOMPARE(stopped.error.line, 2);
    QCOMPARE(stopped.error.message, QStringLiteral("zła"));
    QCOMPARE(read_bytes(path), QByteArray("a\r\nb\r\nc\r\n"));
    QCOMPARE(QDir(dir_.path()).entryList({"stop.txt*"}, QDir::Files).size(), 1);
}

void TestTextFile::rewrite_drop_all_leaves_empty_file()
{
    const QString path = dir_.filePath("dropall.txt");
    write_bytes(path, "a\r\nb\r\n");
    QVERIFY(rewrite_file(path, [](const QString &, int) { return LineAction::drop(); }).ok());
    QVERIFY(QFile::exists(path));
    QCOMPARE(read_bytes(path), QByteArray());
}

void TestTextFile::rewrite_missing_file()
{
    const QString path = dir_.filePath("missing.txt");
    int calls = 0;
    QCOMPARE(rewrite_file(path,
                          [&](const QString &, int) {
                              ++calls;
                              return LineAction::copy();
                          })
                 .status,
             Result::Missing);
    QCOMPARE(calls, 0);
    QVERIFY(!QFile::exists(path));
}

void TestTextFile::rewrite_into_missing_folder_fails_cleanly()
{
    const Result written = write_lines(dir_.filePath("gone/konfig.ini"), {"a"});
    QVERIFY(written.failed());
    QVERIFY(written.error.detail.contains("gone"));
}

// A writer killed at any moment of a rewrite leaves the target with either
// its old or its new content, never missing and never half-written.
void TestTextFile::killed_writer_leaves_old_or_new()
{
    const QString program = qEnvironmentVariable("WAGA_BINARY_DIR") + "/tests/rewrite_victim";
    if (!QFile::exists(program))
        QSKIP("rewrite_victim not built");
    const QString path = dir_.filePath("victim.txt");
    QByteArray a, b;
    for (int i = 0; i < 20000; ++i) {
        a += "a-line " + QByteArray::number(i) + "\t\xB3\r\n";
        b += "b-line " + QByteArray::number(i) + "\t\xB9\xB9\r\n";
    }
    write_bytes(path, a);
    int kills = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess victim;
        victim.start(program, {path});
        QVERIFY(victim.waitForStarted());
        QVERIFY(victim.waitForReadyRead(10000)); // first rewrite under way
        QTest::qWait(int(QRandomGenerator::global()->bounded(40)));
        ::kill(pid_t(victim.processId()), SIGKILL);
        victim.waitForFinished();
        ++kills;
        const QByteArray now = read_bytes(path);
        QVERIFY2(now == a || now == b,
                 qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(now.size())));
    }
    QCOMPARE(kills, 25);
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_text_file.moc"
