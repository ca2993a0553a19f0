/*
 * Keeps the owner's data and logo for printing. load_owner reads the owner file and starts reading
 * the logo on a thread of its own, held as a shared future. logo() and logo_error() wait on that
 * future when it is first asked for, and set_logo replaces it with a future already fulfilled.
 */
#include "gui/print/PrintState.h"

#include "core/devices/weighing_pictures.h"
#include "core/station/station.h"
#include "core/store/texts.h"

#include <QFileInfo>
#include <QImageReader>

bool PrintState::load_owner(const DataFolder &data, QString *error)
{
    // Cleared first, so a failed load or a folder without a logo leaves no older logo behind.
    logo_ = {};
    if (const Result read = load_owner_data(data, &owner); !read.ok()) {
        if (error)
            *error = read.error.text();
        return false;
    }
    const QString path = owner_logo_path(data);
    if (!QFileInfo::exists(path))
        return true;
    // A read failure is kept in the result as text instead of being thrown; sharing the future
    // lets the const getters call get() as often as they need.
    logo_ = std::async(std::launch::async, [path] {
                Logo logo;
                QImageReader reader(path);
                if (!reader.read(&logo.image))
                    logo.error = path + QStringLiteral(": ") + reader.errorString();
                return logo;
            }).share();
    return true;
}

const QImage &PrintState::logo() const
{
    static const QImage none;
    // get() blocks until the read has ended; the static empty image keeps the returned reference
    // valid when there is no logo.
    return logo_.valid() ? logo_.get().image : none;
}

QString PrintState::logo_error() const
{
    return logo_.valid() ? logo_.get().error : QString();
}

void PrintState::set_logo(const QImage &image)
{
    std::promise<Logo> given;
    given.set_value({image, {}});
    logo_ = given.get_future().share();
}

DocumentContent document_content(const Station &station, const PrintState &state)
{
    DocumentContent c;
    c.print = &state.print;
    c.owner = &state.owner;
    c.settings = &station.settings;
    c.messages = &station.messages;
    // Only the logo's size goes into the layout, and asking for it waits for the logo read.
    c.logo_size = state.logo().size();
    c.printed_at = station.clock->now();
    return c;
}

void PrintState::fill(const DataFolder &data, const w_record &record,
                      const QList<w_record> &entries, const AxleData &axles)
{
    print.fill(record, entries, axles);
    // The pictures are looked up now, so files saved after this call are not on the document.
    if (pictures_on_document)
        print.pictures = weighing_picture_files(data, record);
}
