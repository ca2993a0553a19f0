#include "gui/print/pdf_file.h"

#include "gui/app/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <cstdio>

#include <sys/stat.h>

QString choose_pdf_file(Dialogs &dialogs, QWidget *parent, const QString &caption,
                        const QString &folder, const QString &name)
{
    // A folder that cannot be made only leaves the dialog to start elsewhere.
    QDir().mkpath(folder);
    const QString chosen =
        dialogs.save_file(parent, caption, QDir(folder).filePath(name + QStringLiteral(".pdf")),
                          QStringLiteral("*.pdf (*.pdf)"));
    if (chosen.isEmpty() ||
        QFileInfo(chosen).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return chosen;
    const QString path = chosen + QStringLiteral(".pdf");
    if (QFileInfo::exists(path) &&
        !dialogs.confirm(parent, QString::fromUtf8("Plik %1 już istnieje.\rCzy chcesz go zastąpić?")
                                     .arg(QDir::toNativeSeparators(path))))
        return {};
    return path;
}

QString file_name_of(const QString &text)
{
    QString name = text;
    for (QChar &c : name) {
        if (QStringView(u"/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    return name;
}

namespace {

// Qt's engine reports no failed write: a file cut short by a full disk
// lacks the end-of-file marker the engine writes last.
bool written_whole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    file.seek(file.size() - 16);
    return file.read(16).contains("%%EOF");
}

QString cannot_save(const QString &path)
{
    return QString::fromUtf8("Nie można zapisać pliku PDF: ") + QDir::toNativeSeparators(path);
}

} // namespace

bool save_pdf(const QString &path, QPageLayout::Orientation orientation, const QString &title,
              const std::function<bool(QPrinter &printer, QString *error)> &print, QString *error)
{
    const QFileInfo target(path);
    // Beside the target, so the rename never crosses file systems.
    QTemporaryFile scratch(target.absoluteDir().filePath(QStringLiteral(".waga-pdf-XXXXXX")));
    if (!scratch.open()) {
        if (error)
            *error =
                cannot_save(path) + QStringLiteral(" (") + scratch.errorString() + QLatin1Char(')');
        return false;
    }
    scratch.close();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(scratch.fileName());
    printer.setPageOrientation(orientation);
    printer.setDocName(title);
    printer.setCreator(QCoreApplication::applicationName());
    QString failure;
    if (!print(printer, &failure)) {
        if (error)
            *error = cannot_save(path) + QLatin1Char('\n') + failure;
        return false;
    }
    if (!written_whole(scratch.fileName())) {
        if (error)
            *error = cannot_save(path);
        return false;
    }
    // rename(2) replaces the old file in one step; QFile::rename would not
    // replace it at all.
    if (std::rename(QFile::encodeName(scratch.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        if (error)
            *error = cannot_save(path);
        return false;
    }
    // The scratch file was made for its owner alone; the PDF gets the
    // permissions of any file the operator makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(target.absoluteFilePath()).constData(), 0666 & ~mask);
    return true;
}
