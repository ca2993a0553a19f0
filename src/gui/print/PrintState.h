#pragma once

#include "core/print/document_layout.h"
#include "core/print/owner_data.h"
#include "core/print/print_record.h"

#include <QImage>

#include <future>

struct Station;

// What printing keeps for the whole run, owned by the main window: the print
// record that storing a weighing and the report's reprint fill, and the
// owner's texts and logo, read once at start-up.
struct PrintState
{
    PrintRecord print;
    OwnerData owner;
    // The station prints the cameras' pictures with the weighing
    // (zdjecia_na_dokumencie of the station file).
    bool pictures_on_document = false;

    // Fills the print record; with pictures on, the weighing's pictures
    // that exist now come with it.
    void fill(const DataFolder &data, const w_record &record, const QList<w_record> &entries = {},
              const AxleData &axles = {});

    // Reads wlasciciel.txt, and starts reading logo.png of the data folder
    // on a thread of its own: reading an image loads every image plug-in of
    // Qt, which the start need not wait for. A missing file is no error
    // (nothing of it is printed); an unreadable owner file is, and so is an
    // unreadable logo (logo_error()).
    bool load_owner(const DataFolder &data, QString *error = nullptr);

    // The owner's logo, once read; null when the installation has none or it
    // cannot be read.
    const QImage &logo() const;
    // Why the logo file could not be read; empty when it could or there is none.
    QString logo_error() const;
    // A logo read elsewhere.
    void set_logo(const QImage &image);

private:
    struct Logo
    {
        QImage image;
        QString error;
    };
    std::shared_future<Logo> logo_;
};

// The content of the document page for the print record, dated now.
DocumentContent document_content(const Station &station, const PrintState &state);
