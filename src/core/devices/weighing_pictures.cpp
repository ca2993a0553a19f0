#include "core/devices/weighing_pictures.h"

#include <QDir>

namespace {

QString stage_text(PictureStage stage)
{
    return stage == PictureStage::First ? QStringLiteral("first") : QStringLiteral("second");
}

QString month_folder(const DataFolder &data, const QDateTime &when)
{
    return pictures_folder(data) + QLatin1Char('/') + when.toString(QStringLiteral("yyyyMM"));
}

QStringList pictures_in(const DataFolder &data, const QDateTime &when, const QString &weight_doc,
                        PictureStage stage)
{
    if (!when.isValid())
        return {};
    const QDir folder(month_folder(data, when));
    const QString prefix =
        picture_name_part(weight_doc) + QLatin1Char('_') + stage_text(stage) + QLatin1Char('_');
    QStringList found;
    // Compared, not globbed: a document number may hold "[".
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        if (name.startsWith(prefix) && name.endsWith(QLatin1String(".jpg")))
            found.append(folder.filePath(name));
    }
    return found;
}

} // namespace

QString pictures_folder(const DataFolder &data)
{
    return data.dir + QStringLiteral("zdjecia");
}

QString picture_name_part(const QString &text)
{
    static const QString unsafe = QStringLiteral("/\\?<>:*|\"',!");
    QString out = text.trimmed();
    for (QChar &c : out) {
        if (c.unicode() < 0x20 || unsafe.contains(c))
            c = QLatin1Char('-');
    }
    if (out.startsWith(QLatin1Char('.')))
        out[0] = QLatin1Char('-');
    return out.isEmpty() ? QStringLiteral("-") : out;
}

QString picture_path(const DataFolder &data, const QDateTime &when, const QString &weight_doc,
                     PictureStage stage, const QString &camera)
{
    return month_folder(data, when) + QLatin1Char('/') + picture_name_part(weight_doc) +
           QLatin1Char('_') + stage_text(stage) + QLatin1Char('_') + picture_name_part(camera) +
           QStringLiteral(".jpg");
}

QStringList weighing_picture_files(const DataFolder &data, const w_record &record)
{
    QStringList files = pictures_in(data, record.time_in, record.weight_doc, PictureStage::First);
    files += pictures_in(data, record.time_out.isValid() ? record.time_out : record.time_in,
                         record.weight_doc, PictureStage::Second);
    return files;
}
