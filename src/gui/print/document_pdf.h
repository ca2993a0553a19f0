#pragma once

#include "core/mail/mail_worker.h"
#include "core/print/owner_data.h"
#include "core/settings/messages.h"
#include "core/settings/settings.h"
#include "core/store/data_folder.h"
#include "core/store/record.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>

// The weighing document as a searchable PDF, drawn by the printout's routine
// on Qt's PDF engine (the engine of "Zapisz PDF", which embeds the fonts with
// their map back to the characters), for a file sent away from the station.
// A copy of everything it reads, so it draws on any thread.
struct DocumentPdfSource
{
    Settings settings;
    MessageTable messages;
    OwnerData owner;
    QImage logo;
    DataFolder data;
    bool pictures_on_document = false;
};

// A copy of the station's settings as a mailed document needs them: always
// with its check code and QR code (the receiver checks the document by
// them), one copy on the page, the prices and axles as the preview shows
// them by default.
DocumentPdfSource mailed_document_source(const Settings &settings, const MessageTable &messages,
                                         const OwnerData &owner, const QImage &logo,
                                         const DataFolder &data, bool pictures_on_document);

// The file's bytes; false with the reason otherwise. `entries`: the
// portions of a weighing of several materials.
bool document_pdf(const DocumentPdfSource &source, const w_record &record,
                  const QDateTime &printed_at, QByteArray *pdf, QString *error = nullptr,
                  const QList<w_record> &entries = {});

// What the station's mail worker draws a stored weighing's document with:
// its portions read back from its month's file, as a reprint has them (the
// files keep no axle data). A file that cannot be read fails the drawing,
// so the mail waits rather than go out without them.
MailRenderer mailed_document_renderer(const DocumentPdfSource &source, const Clock *clock);

// "Dok_wazenia_nr_<number>.pdf", the name "Zapisz PDF" proposes.
QString document_pdf_name(const QString &document);
