#include "core/workbooks/office_suite.h"

#include "core/store/file_io.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cerrno>
#include <optional>

namespace {

// Ending LibreOffice can take a while (it writes its profile); the helper
// itself gives it ten seconds before a SIGTERM and ten more after it.
constexpr int kQuitMs = 25000;
constexpr int kEndMs = 5000;

// The operator only learns that the workbook cannot be written this way;
// the helper's or the suite's own words go to `detail` for the journal.
StoreError no_suite(const QString &detail)
{
    StoreError e;
    e.key = QStringLiteral("M_FREPORT_NOEXCEL_ERROR");
    e.message = QStringLiteral("Błąd! Brak zainstalowanego programu Excel.");
    e.detail = detail;
    return e;
}

StoreError write_failed(const QString &file, const QString &detail)
{
    return StoreError::of_file(file, QStringLiteral("Błąd zapisu do pliku."), detail);
}

} // namespace

struct OfficeSuite::Private
{
    QString program;
    int timeout_ms = OfficeSuite::kDefaultTimeoutMs;
    std::unique_ptr<QProcess> process;
    QByteArray pending; // output read beyond the last answer line

    bool running() const { return process && process->state() == QProcess::Running; }

    // One line of the helper's output, or nothing when it ended or said
    // nothing until the deadline.
    std::optional<QByteArray> read_line(QDeadlineTimer deadline)
    {
        for (;;) {
            const qsizetype end = pending.indexOf('\n');
            if (end >= 0) {
                QByteArray line = pending.left(end).trimmed();
                pending.remove(0, end + 1);
                return line;
            }
            if (process->state() != QProcess::Running || deadline.hasExpired())
                return std::nullopt;
            process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            pending += process->readAllStandardOutput();
        }
    }

    // Ends the helper without asking: it gets a SIGTERM (on which it ends
    // its LibreOffice too) and only when that is not enough is it killed.
    // A suite left behind that way is reused by the next helper.
    void end_hard()
    {
        if (!process)
            return;
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(kQuitMs)) {
                process->kill();
                process->waitForFinished(kEndMs);
            }
        }
        process.reset();
        pending.clear();
    }

    Result start()
    {
        if (running())
            return Result::done();
        end_hard();
        const QFileInfo file(program);
        if (!file.isFile() || !file.isExecutable())
            return Result::failed(no_suite(QStringLiteral("Brak programu %1").arg(program)));

        process = std::make_unique<QProcess>();
        process->setProgram(file.absoluteFilePath());
        // The helper's and the suite's complaints go where ours go.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QDeadlineTimer deadline(timeout_ms);
        process->start();
        if (!process->waitForStarted(timeout_ms)) {
            const QString why = process->errorString();
            end_hard();
            return Result::failed(no_suite(why));
        }
        const std::optional<QByteArray> line = read_line(deadline);
        const QJsonObject answer = line ? QJsonDocument::fromJson(*line).object() : QJsonObject();
        if (answer.value(QLatin1String("ok")).toBool() &&
            answer.value(QLatin1String("ready")).toBool())
            return Result::done();

        QString why = answer.value(QLatin1String("error")).toString();
        if (why.isEmpty()) {
            if (line)
                why = QString::fromUtf8(*line);
            else if (running())
                why = QStringLiteral("Program %1 nie odpowiada").arg(program);
            else
                why = QStringLiteral("Program %1 zakończył się").arg(program);
        }
        end_hard();
        return Result::failed(no_suite(why));
    }

    // Sends one request and waits for its answer. A helper that is gone or
    // silent is the suite missing, to the operator; an answer that says no
    // is a file that could not be written.
    Result ask(const QJsonObject &request, const QString &target)
    {
        const Result started = start();
        if (!started.ok())
            return started;
        const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
        const QDeadlineTimer deadline(timeout_ms);
        if (process->write(line) != line.size() || !process->waitForBytesWritten(timeout_ms)) {
            const QString why = process->errorString();
            end_hard();
            return Result::failed(no_suite(why));
        }
        const std::optional<QByteArray> answer_line = read_line(deadline);
        if (!answer_line) {
            const QString why = running()
                                    ? QStringLiteral("Brak odpowiedzi programu %1").arg(program)
                                    : QStringLiteral("Program %1 zakończył się").arg(program);
            end_hard();
            return Result::failed(no_suite(why));
        }
        const QJsonObject answer = QJsonDocument::fromJson(*answer_line).object();
        if (answer.value(QLatin1String("ok")).toBool())
            return Result::done();
        QString why = answer.value(QLatin1String("error")).toString();
        if (why.isEmpty())
            why = QString::fromUtf8(*answer_line);
        return Result::failed(write_failed(target, why));
    }

    // The target is written under a scratch name beside it, with the
    // target's extension (the helper picks the format by it), and only a
    // complete file takes the target's name.
    Result write_through_scratch(const QString &target, QJsonObject request)
    {
        const QFileInfo info(target);
        const QString final_path = info.absoluteFilePath();
        const QByteArray suffix = info.suffix().toUtf8();
        const QString scratch = file_io::scratch_path(final_path, suffix.constData());
        request.insert(QStringLiteral("target"), scratch);
        Result r = ask(request, final_path);
        if (r.ok()) {
            const QFileInfo written(scratch);
            if (!written.isFile() || written.size() <= 0)
                r = Result::failed(write_failed(final_path, QStringLiteral("Pusty plik wynikowy")));
            else if (file_io::rename(scratch, final_path) != 0)
                r = Result::failed(write_failed(final_path, file_io::error_text(errno)));
        }
        if (!r.ok())
            QFile::remove(scratch);
        return r;
    }

    void stop()
    {
        if (!process)
            return;
        if (running()) {
            const QByteArray quit = QByteArrayLiteral("{\"op\":\"quit\"}\n");
            if (process->write(quit) == quit.size() && process->waitForBytesWritten(kEndMs)) {
                read_line(QDeadlineTimer(kQuitMs));
                process->closeWriteChannel();
                process->waitForFinished(kEndMs);
            }
        }
        end_hard();
    }
};

namespace {

QJsonObject cell_json(const OfficeCell &cell)
{
    QJsonObject o{{QStringLiteral("row"), cell.row}, {QStringLiteral("column"), cell.column}};
    const int type = cell.value.typeId();
    const bool number = type == QMetaType::Double || type == QMetaType::Float ||
                        type == QMetaType::Int || type == QMetaType::UInt ||
                        type == QMetaType::LongLong || type == QMetaType::ULongLong;
    if (number)
        o.insert(QStringLiteral("number"), cell.value.toDouble());
    else
        o.insert(QStringLiteral("text"), cell.value.toString());
    return o;
}

} // namespace

OfficeSuite::OfficeSuite(QString program, int timeout_ms) : d(std::make_unique<Private>())
{
    d->program = program.isEmpty() ? default_program() : program;
    d->timeout_ms = timeout_ms;
}

OfficeSuite::~OfficeSuite()
{
    stop();
}

QString OfficeSuite::default_program()
{
    const QString named = qEnvironmentVariable("WAGA_OFFICE_HELPER");
    if (!named.isEmpty())
        return named;
    // Beside the program in a build folder; an installed program keeps it out
    // of the users' commands, in libexec/waga of its prefix.
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/waga-office");
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(dir + QStringLiteral("/../libexec/waga/waga-office"));
}

bool OfficeSuite::running() const
{
    return d->running();
}

Result OfficeSuite::start()
{
    return d->start();
}

void OfficeSuite::stop()
{
    d->stop();
}

Result OfficeSuite::convert(const QString &source, const QString &target)
{
    return d->write_through_scratch(
        target, {{QStringLiteral("op"), QStringLiteral("convert")},
                 {QStringLiteral("source"), QFileInfo(source).absoluteFilePath()}});
}

Result OfficeSuite::fill(const OfficeFill &fill)
{
    QJsonArray cells;
    for (const OfficeCell &cell : fill.cells)
        cells.append(cell_json(cell));
    return d->write_through_scratch(
        fill.target_path,
        {{QStringLiteral("op"), QStringLiteral("fill")},
         {QStringLiteral("template"), QFileInfo(fill.template_path).absoluteFilePath()},
         {QStringLiteral("template_row"), fill.template_row},
         {QStringLiteral("inserted_rows"), fill.template_row > 0 ? fill.inserted_rows : 0},
         {QStringLiteral("cells"), cells}});
}
