#include "core/store/data_archive.h"

#include "core/store/data_lock.h"
#include "core/store/data_operation.h"
#include "core/store/file_io.h"
#include "core/store/lazy_library.h"
#include "core/store/text_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <zip.h>
#include <zlib.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct DataFile
{
    QString name; // relative to the data folder, "/" between folders
    QByteArray bytes;
    qint64 modified = 0; // seconds since the epoch
    // The deflated bytes and the CRC of `bytes`, made before the archive is
    // written: the files are compressed side by side on every core, and the
    // library only copies them into place.
    QByteArray deflated;
    quint32 crc = 0;
    bool compressed = false;
};

Result failure(const QString &path, const QString &detail)
{
    return Result::failed(StoreError::of_file(
        path, QStringLiteral("Nie udało się utworzyć archiwum „%1”: %2").arg(path, detail),
        detail));
}

// Whatever of the folder a restore needs: every file of it and of its
// folders (the weighing journals, the pictures), but not the lock, nor the
// hidden scratch files of writes under way.
QStringList data_file_names(const QString &data_dir)
{
    const QDir root(data_dir);
    QStringList names;
    QDirIterator it(data_dir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString name = root.relativeFilePath(it.filePath());
        // Senders' locks (nadawca_*.lck) hold nothing but who sends.
        if (name == DataLock::file_name() ||
            (name.startsWith(QLatin1String("nadawca_")) && name.endsWith(QLatin1String(".lck"))))
            continue;
        names << name;
    }
    // The folder's own files first, as the text files always stood, then
    // each folder's, every group by name.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const bool a_top = !a.contains(QLatin1Char('/'));
        const bool b_top = !b.contains(QLatin1Char('/'));
        return a_top != b_top ? a_top : a < b;
    });
    return names;
}

// The folder's files as they are between two changes.
Result read_data_files(const QString &data_dir, std::vector<DataFile> *files)
{
    DataOperation op(data_dir, QStringLiteral("archiwizacja danych"));
    if (!op.ready())
        return Result::failed(op.error());
    for (const QString &name : data_file_names(data_dir)) {
        const QFileInfo info(QDir(data_dir).filePath(name));
        DataFile f;
        f.name = name;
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

// Raw deflate at the level zip uses by default.
bool deflate_file(DataFile *f)
{
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    f->deflated.resize(qsizetype(deflateBound(&z, uLong(f->bytes.size()))));
    z.next_in = reinterpret_cast<Bytef *>(f->bytes.data());
    z.avail_in = uInt(f->bytes.size());
    z.next_out = reinterpret_cast<Bytef *>(f->deflated.data());
    z.avail_out = uInt(f->deflated.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    f->deflated.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    f->crc =
        quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(f->bytes.constData()),
                      uInt(f->bytes.size())));
    f->compressed = done;
    return done;
}

// Compresses every file, on as many threads as there are cores, reporting
// the share of bytes done (0 to `scale`) on the calling thread.
bool deflate_files(std::vector<DataFile> &files, const std::function<void(int)> &progress,
                   int scale)
{
    qint64 total = 0;
    for (const DataFile &f : files)
        total += f.bytes.size();
    // Big files first, so that no thread is left with a big one at the end.
    std::vector<DataFile *> order;
    for (DataFile &f : files)
        order.push_back(&f);
    std::sort(order.begin(), order.end(), [](const DataFile *a, const DataFile *b) {
        return a->bytes.size() > b->bytes.size();
    });
    std::atomic<size_t> next{0};
    std::atomic<qint64> done_bytes{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    auto work = [&] {
        for (size_t i = next++; i < order.size(); i = next++) {
            if (!deflate_file(order[i]))
                failed = true;
            done_bytes += order[i]->bytes.size();
        }
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        finished.notify_all();
    };
    std::vector<std::thread> threads;
    for (int i = running; i > 0; --i)
        threads.emplace_back(work);
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            finished.wait_for(lock, std::chrono::milliseconds(100));
            if (progress && total > 0) {
                lock.unlock();
                progress(int(done_bytes * scale / total));
                lock.lock();
            }
        }
    }
    for (std::thread &t : threads)
        t.join();
    return !failed;
}

// libzip, opened when a first archive is written.
// clang-format off
#define WAGA_ZIP_FUNCTIONS(X) \
    X(zip_open) \
    X(zip_close) \
    X(zip_discard) \
    X(zip_error_fini) \
    X(zip_error_init) \
    X(zip_error_init_with_code) \
    X(zip_error_strerror) \
    X(zip_error_to_data) \
    X(zip_file_add) \
    X(zip_file_set_mtime) \
    X(zip_get_error) \
    X(zip_register_progress_callback_with_state) \
    X(zip_source_free) \
    X(zip_source_function) \
    X(zip_source_make_command_bitmap) \
    X(zip_stat_init)
// clang-format on

struct ZipApi
{
    WAGA_ZIP_FUNCTIONS(WAGA_API_MEMBER)
};

const LoadedApi<ZipApi> &zip_library()
{
    static const LoadedApi<ZipApi> loaded =
        load_api<ZipApi>(WAGA_SONAME_ZIP, [](LazyLibrary &library, ZipApi &api) {
            return true WAGA_ZIP_FUNCTIONS(WAGA_API_RESOLVE);
        });
    return loaded;
}

// A source that hands the library a file already deflated, with its CRC and
// sizes, so that zip_close copies it instead of compressing it again.
struct Reader
{
    const DataFile *file;
    qsizetype at = 0;
    zip_error_t error;
};

zip_int64_t deflated_source(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *r = static_cast<Reader *>(state);
    const ZipApi *z = zip_library().api(); // loaded: the archive that asks was opened by it
    switch (command) {
    case ZIP_SOURCE_OPEN:
        r->at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qsizetype n =
            std::min<qsizetype>(qsizetype(length), r->file->deflated.size() - r->at);
        std::memcpy(data, r->file->deflated.constData() + r->at, size_t(n));
        r->at += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        z->zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                    ZIP_STAT_MTIME;
        st->size = zip_uint64_t(r->file->bytes.size());
        st->comp_size = zip_uint64_t(r->file->deflated.size());
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = r->file->crc;
        st->mtime = time_t(r->file->modified);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return z->zip_error_to_data(&r->error, data, length);
    case ZIP_SOURCE_FREE:
        z->zip_error_fini(&r->error);
        delete r;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return z->zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                 ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                 -1);
    default:
        return -1;
    }
}

zip_source_t *source_of(const ZipApi *z, zip_t *archive, const DataFile &f)
{
    auto *r = new Reader{&f, 0, {}};
    z->zip_error_init(&r->error);
    zip_source_t *source = z->zip_source_function(archive, deflated_source, r);
    if (!source)
        delete r;
    return source;
}

QString zip_error_text(const ZipApi *z, zip_t *archive)
{
    return QString::fromLocal8Bit(z->zip_error_strerror(z->zip_get_error(archive)));
}

struct Progress
{
    const std::function<void(int)> *report;
    int from = 0; // the percentage the writing starts at
    int last = -1;
};

void on_progress(zip_t *, double fraction, void *state)
{
    auto *p = static_cast<Progress *>(state);
    const int percent = p->from + int(fraction * (100 - p->from));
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
        return failure(archive_path, QStringLiteral("folder danych jest pusty"));
    // Compressing is nearly all of the work; writing the archive is the rest.
    constexpr int kCompressedAt = 90;
    if (!deflate_files(files, progress, kCompressedAt))
        return failure(archive_path, QStringLiteral("nie udało się skompresować danych"));

    const ZipApi *z = zip_library().api();
    if (!z)
        return failure(archive_path, zip_library().why);
    const QString scratch = file_io::scratch_path(archive_path);
    int open_error = 0;
    zip_t *archive =
        z->zip_open(QFile::encodeName(scratch).constData(), ZIP_CREATE | ZIP_TRUNCATE, &open_error);
    if (!archive) {
        zip_error_t e;
        z->zip_error_init_with_code(&e, open_error);
        const QString detail = QString::fromLocal8Bit(z->zip_error_strerror(&e));
        z->zip_error_fini(&e);
        return failure(archive_path, detail);
    }
    for (const DataFile &f : files) {
        zip_source_t *source = source_of(z, archive, f);
        const QByteArray entry = (QStringLiteral("dane/") + f.name).toUtf8();
        const zip_int64_t index =
            source ? z->zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            const QString detail = zip_error_text(z, archive);
            if (source)
                z->zip_source_free(source);
            z->zip_discard(archive);
            return failure(archive_path, detail);
        }
        z->zip_file_set_mtime(archive, zip_uint64_t(index), time_t(f.modified), 0);
    }
    Progress state{&progress, kCompressedAt};
    if (progress)
        z->zip_register_progress_callback_with_state(archive, 0.01, on_progress, nullptr, &state);
    if (z->zip_close(archive) != 0) {
        const QString detail = zip_error_text(z, archive);
        z->zip_discard(archive);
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
