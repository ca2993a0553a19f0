#include "core/store/data_archive.h"

#include "core/store/data_operation.h"
#include "core/store/file_io.h"
#include "core/store/text_file.h"

#include <QDir>
#include <QFileInfo>

#include <zip.h>

#include <fcntl.h>

#include <memory>
#include <vector>

namespace {

struct DataFile
{
    QString name;
    QByteArray bytes;
    qint64 modified = 0; // seconds since the epoch
};

Result failure(const QString &path, const QString &detail)
{
    return Result::failed(StoreError::of_file(
        path, QStringLiteral("Nie udało się utworzyć archiwum „%1”: %2").arg(path, detail),
        detail));
}

// The folder's text files as they are between two changes.
Result read_data_files(const QString &data_dir, std::vector<DataFile> *files)
{
    DataOperation op(data_dir, QStringLiteral("archiwizacja danych"));
    if (!op.ready())
        return Result::failed(op.error());
    const QFileInfoList found = QDir(data_dir).entryInfoList(
        {QStringLiteral("*.txt")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : found) {
        DataFile f;
        f.name = info.fileName();
        f.modified = info.lastModified().toSecsSinceEpoch();
        const Result read = read_file_bytes(info.absoluteFilePath(), &f.bytes);
        // A file removed since the folder was listed is simply not there.
        if (read.status == Result::Missing)
            continue;
        if (!read.ok())
            return read;
        files->push_back(std::move(f));
    }
    return Result::done(int(files->size()));
}

QString zip_error_text(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(archive)));
}

struct Progress
{
    const std::function<void(int)> *report;
    int last = -1;
};

void on_progress(zip_t *, double fraction, void *state)
{
    auto *p = static_cast<Progress *>(state);
    const int percent = int(fraction * 100);
    if (percent != p->last) {
        p->last = percent;
        (*p->report)(percent);
    }
}

// libzip writes its own temporary file and renames it on zip_close, but it
// does not sync; the scratch archive is synced before it takes its name.
bool sync_file(const QString &path, QString *error)
{
    const int fd = file_io::open(path, O_RDONLY);
    if (fd < 0) {
        *error = file_io::error_text(errno);
        return false;
    }
    const bool synced = file_io::fsync(fd) == 0;
    if (!synced)
        *error = file_io::error_text(errno);
    file_io::close(fd);
    return synced;
}

} // namespace

Result archive_data_folder(const QString &data_dir, const QString &archive_path,
                           const std::function<void(int percent)> &progress)
{
    std::vector<DataFile> files;
    if (const Result read = read_data_files(data_dir, &files); !read.ok())
        return read;
    if (files.empty())
        return failure(archive_path, QStringLiteral("w folderze danych nie ma plików .txt"));

    const QString scratch = file_io::scratch_path(archive_path);
    int open_error = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(scratch).constData(), ZIP_CREATE | ZIP_TRUNCATE, &open_error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, open_error);
        const QString detail = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return failure(archive_path, detail);
    }
    for (const DataFile &f : files) {
        zip_source_t *source =
            zip_source_buffer(archive, f.bytes.constData(), zip_uint64_t(f.bytes.size()), 0);
        const QByteArray entry = (QStringLiteral("dane/") + f.name).toUtf8();
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            const QString detail = zip_error_text(archive);
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            return failure(archive_path, detail);
        }
        // The level zip uses by default: the library's own default is its slowest.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
        zip_file_set_mtime(archive, zip_uint64_t(index), time_t(f.modified), 0);
    }
    Progress state{&progress};
    if (progress)
        zip_register_progress_callback_with_state(archive, 0.01, on_progress, nullptr, &state);
    if (zip_close(archive) != 0) {
        const QString detail = zip_error_text(archive);
        zip_discard(archive);
        file_io::unlink(scratch);
        return failure(archive_path, detail);
    }
    QString detail;
    if (!sync_file(scratch, &detail)) {
        file_io::unlink(scratch);
        return failure(archive_path, detail);
    }
    if (file_io::rename(scratch, archive_path) != 0) {
        detail = file_io::error_text(errno);
        file_io::unlink(scratch);
        return failure(archive_path, detail);
    }
    file_io::sync_folder(QFileInfo(archive_path).absolutePath());
    return Result::done(int(files.size()));
}
