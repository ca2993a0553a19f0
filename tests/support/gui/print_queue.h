#pragma once

// The CUPS "PDF" queue that scripts/cups.sh provides, asked over IPP which
// jobs it finished and under which titles, for the tests that print.

#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace print_queue {

inline const QString kQueue = QStringLiteral("PDF");

// Runs one IPP request against the queue: the operation, its own
// attributes and what to display; gives ipptool's CSV lines after the heading.
inline QStringList ipp_rows(const QByteArray &operation, const QByteArray &attributes,
                            const QByteArray &display, const QStringList &defines = {})
{
    QTemporaryDir dir;
    const QString test = dir.filePath("request.test");
    QFile f(test);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("{\n  NAME \"request\"\n  OPERATION " + operation +
            "\n"
            "  GROUP operation-attributes-tag\n"
            "  ATTR charset attributes-charset utf-8\n"
            "  ATTR language attributes-natural-language en\n"
            "  ATTR uri printer-uri $uri\n"
            "  ATTR name requesting-user-name $user\n" +
            attributes + "  STATUS successful-ok\n  DISPLAY " + display + "\n}\n");
    f.close();
    QStringList args{"-c"};
    for (const QString &d : defines)
        args << "-d" << d;
    args << "ipp://localhost/printers/" + kQueue << test;
    QProcess ipp;
    ipp.start("ipptool", args);
    ipp.closeWriteChannel();
    if (!ipp.waitForFinished(30000)) {
        ipp.kill();
        ipp.waitForFinished();
        return {};
    }
    QStringList rows = QString::fromUtf8(ipp.readAllStandardOutput()).split('\n');
    if (!rows.isEmpty())
        rows.removeFirst();
    rows.removeAll(QString());
    return rows;
}

// The ids of the queue's jobs: "all" or "completed".
inline QList<int> job_ids(const QByteArray &which)
{
    QList<int> ids;
    for (const QString &row : ipp_rows("Get-Jobs",
                                       "  ATTR keyword which-jobs " + which +
                                           "\n  ATTR keyword requested-attributes job-id\n",
                                       "job-id"))
        ids << row.toInt();
    return ids;
}

// The newest job id so far, so that a test looks only at its own jobs.
inline int last_job_id()
{
    const QList<int> ids = job_ids("all");
    return ids.isEmpty() ? 0 : *std::max_element(ids.begin(), ids.end());
}

// A finished job's attributes are read back from the spool on request only,
// so the name is asked of the one job.
inline QString job_name(int id)
{
    const QStringList rows = ipp_rows("Get-Job-Attributes", "  ATTR integer job-id $job\n",
                                      "job-name", {QStringLiteral("job=%1").arg(id)});
    QString name = rows.value(0);
    if (name.startsWith('"') && name.endsWith('"'))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Waits up to a minute for a job after `after` titled `title` to finish.
inline bool job_completed(int after, const QString &title)
{
    for (int i = 0; i < 120; ++i) {
        for (int id : job_ids("completed")) {
            if (id > after && job_name(id) == title)
                return true;
        }
        QTest::qWait(500);
    }
    return false;
}

// Starts the spooler and its queue when they are not there yet.
inline bool start_queue(QString *error)
{
    QProcess cups;
    cups.start("bash", {qEnvironmentVariable("WAGA_SOURCE_DIR") + "/scripts/cups.sh"});
    if (!cups.waitForFinished(60000) || cups.exitCode() != 0) {
        *error = QString::fromUtf8(cups.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace print_queue
