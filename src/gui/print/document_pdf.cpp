/*
 * Builds the weighing document as a PDF in memory, for mailing. mailed_document_source sets up
 * what every document needs, document_pdf fills a print record and draws its page through
 * QPdfWriter into a byte array, and mailed_document_renderer wraps both in a closure that reads
 * the stored portions and dates each document when it is made.
 */
#include "gui/print/document_pdf.h"

#include "core/devices/weighing_pictures.h"
#include "core/print/document_layout.h"
#include "core/print/document_texts.h"
#include "core/print/print_record.h"
#include "core/report/report_reprint.h"
#include "core/station/clock.h"
#include "gui/print/document_print.h"
#include "gui/print/pdf_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>

DocumentPdfSource mailed_document_source(const Settings &settings, const MessageTable &messages,
                                         const OwnerData &owner, const QImage &logo,
                                         const DataFolder &data, bool pictures_on_document)
{
    DocumentPdfSource source{settings, messages, owner, logo, data, pictures_on_document};
    // Documents made from this source print with Drukuj_kod_kontrolny on, whatever the setting
    // was.
    source.settings.Drukuj_kod_kontrolny = true;
    return source;
}

QString document_pdf_name(const QString &document)
{
    // file_name_of is applied before the extension is added.
    return file_name_of(QStringLiteral("Dok_wazenia_nr_") + document) + QStringLiteral(".pdf");
}

bool document_pdf(const DocumentPdfSource &source, const w_record &record,
                  const QDateTime &printed_at, QByteArray *pdf, QString *error,
                  const QList<w_record> &entries)
{
    PrintRecord print;
    print.fill(record, entries);
    if (source.pictures_on_document)
        print.pictures = weighing_picture_files(source.data, record);
    DocumentContent content;
    content.print = &print;
    content.owner = &source.owner;
    content.settings = &source.settings;
    content.messages = &source.messages;
    content.logo_size = source.logo.size();
    content.printed_at = printed_at;
    const Settings &s = source.settings;
    // Never two copies on a sheet. Prices and axles are on only when their default setting is
    // exactly 1, so the "keep last choice" value 3 counts as off.
    const DocumentOptions options{false, s.Domyslny_wydruk_ceny == 1, s.Domyslny_wydruk_osi == 1};

    QBuffer buffer(pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The printer's page: A4 at the resolution of a high-resolution printer,
    // with no margins, since the layout keeps its own.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // With zero margins the layout's own margins hold, and page_scale derives pixels per unit from
    // the writer's width at this resolution.
    writer.setResolution(1200);
    writer.setTitle(document_job_title(record.weight_doc));
    writer.setCreator(QCoreApplication::applicationName());
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error =
                QString::fromUtf8("Nie można utworzyć pliku PDF dokumentu ") + record.weight_doc;
        return false;
    }
    draw_document_page(painter, page_scale(writer.width()), false, content, source.logo, options);
    painter.end();
    buffer.close();
    // A complete PDF ends with this marker; bytes without it count as a failed document.
    if (!pdf->contains("%%EOF")) {
        if (error)
            *error =
                QString::fromUtf8("Nie można utworzyć pliku PDF dokumentu ") + record.weight_doc;
        return false;
    }
    return true;
}

MailRenderer mailed_document_renderer(const DocumentPdfSource &source, const Clock *clock)
{
    // The closure holds its own copy of the source and the clock pointer, which must outlive it.
    // The name is set before anything can fail.
    return [source, clock](const w_record &record, QByteArray *pdf, QString *name, QString *error) {
        *name = document_pdf_name(record.weight_doc);
        QList<w_record> portions;
        // The stored portions are read first; when that read fails, its text is the error and
        // nothing is rendered.
        if (const Result read = read_stored_portions(source.data, record, &portions);
            read.failed()) {
            if (error)
                *error = read.error.text();
            return false;
        }
        // Each call is dated with the clock's time at that moment.
        return document_pdf(source, record, clock->now(), pdf, error, portions);
    };
}
