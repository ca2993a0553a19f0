/*
 * Writes a batch of record or transfer cards through a CardWriter. Each batch first checks that
 * the form exists and reads the weighings, and only then lets Batch::begin load the owner data and
 * start the writer. Batch holds the state the cards share: the outcome, the signer and the
 * done/total counters passed to the progress event. For each card the code reports progress, asks
 * about cancelling, checks the target (a bad target skips the card) and fills the card, and a
 * failed fill ends the batch. Transfer cards take their number under the data-folder lock before
 * the fill and give a fresh number back when the fill fails.
 */
#include "core/wastecards/waste_card_batch.h"

#include "core/station/station.h"
#include "core/wastecards/card_numbering.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString cannot_create(const QString &path)
{
    return QString::fromUtf8("Błąd podczas tworzenia pliku: ") + path;
}

QString cannot_save(const QString &path)
{
    return QString::fromUtf8("Błąd zapisu do pliku: ") + path;
}

// Whether a card can be put at `path`: its folder exists (made when it is
// missing) and takes new files, and a card already there may be replaced.
// The suite writes beside the target and renames, so both must hold.
bool target_usable(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    const QFileInfo dir(folder);
    if (!dir.isDir() || !dir.isWritable())
        return false;
    // A path that names an existing folder, or a read-only file, fails here.
    return !file.exists() || (file.isFile() && file.isWritable());
}

// Built by aggregate initialisation in the order of its fields, so the brace lists in
// write_record_cards and write_transfer_cards depend on that order. The references must outlive
// the batch.
struct Batch
{
    const Station &station;
    const CardWriter &writer;
    const CardBatchEvents &events;
    CardBatchOutcome outcome;
    CardSigner signer;
    // Counts every card taken up, skipped ones included, so progress reaches total even when some
    // targets fail.
    int done = 0;
    int total = 0;

    void progress()
    {
        if (events.progress)
            events.progress(done, total);
    }
    bool cancelled()
    {
        // Marks the outcome as cancelled but leaves error empty, so ok() still holds and the cards
        // already written stay listed.
        if (events.cancelled && events.cancelled()) {
            outcome.cancelled = true;
            return true;
        }
        return false;
    }
    void skip(const QString &text)
    {
        if (events.skipped)
            events.skipped(text);
    }
    // Owner and operator, then the suite: nothing is started for a batch
    // that could not sign its cards.
    bool begin()
    {
        signer.operator_name = station.operator_name;
        if (const Result owner = load_owner_data(station.data, &signer.owner); owner.failed()) {
            outcome.error = station.messages.text(owner.error);
            return false;
        }
        // Any result that is not ok gives the same message, whatever its own error says.
        if (const Result started = writer.start(); !started.ok()) {
            outcome.error = station.messages.text("M_FREPORT_NOEXCEL_ERROR");
            return false;
        }
        return true;
    }
};

} // namespace

QString card_template_problem(const QString &template_path)
{
    return QFileInfo(template_path).isFile() ? QString()
                                             : card_template_missing_text(template_path);
}

CardBatchOutcome write_record_cards(const Station &station, const RecordCardBatch &request,
                                    const CardWriter &writer, const CardBatchEvents &events)
{
    // Every requested material counts toward total, whether or not its card can be written.
    Batch batch{station, writer, events, {}, {}, 0, int(request.materials.size())};
    const QString template_path = station.data.waste_record_template();
    if (QString problem = card_template_problem(template_path); !problem.isEmpty()) {
        batch.outcome.error = problem;
        return batch.outcome;
    }
    // All twelve months are read before anything is started. A failed month ends the batch with no
    // card written, and each month cut by the limit adds its own warning.
    WasteYear year;
    for (int m = 1; m <= 12; ++m) {
        WasteMonth month;
        if (const Result read =
                read_waste_month(station.data, station.settings, request.year, m, &month);
            read.failed()) {
            batch.outcome.error = station.messages.text(read.error);
            return batch.outcome;
        }
        if (const QString cut = waste_month_cut_text(station.messages, month); !cut.isEmpty())
            batch.outcome.warnings.append(cut);
        year.append(std::move(month));
    }
    if (!batch.begin())
        return batch.outcome;
    for (const RecordCard &material : request.materials) {
        batch.progress();
        if (batch.cancelled())
            return batch.outcome;
        const QString path =
            QDir(request.target_folder)
                .filePath(record_card_file_name(request.year, material.material_code));
        // Counted before the target check so that a skipped card still moves progress on.
        ++batch.done;
        if (!target_usable(path)) {
            batch.skip(cannot_create(path));
            continue;
        }
        // Copied so the request stays untouched; the card takes the batch's year.
        RecordCard card = material;
        card.year = request.year;
        if (!writer.fill(record_card_fill(card, year, batch.signer, template_path, path)).ok()) {
            batch.outcome.error = cannot_save(path);
            return batch.outcome;
        }
        batch.outcome.written.append(path);
    }
    // Reports the final count; after a full run done equals total.
    batch.progress();
    return batch.outcome;
}

CardBatchOutcome write_transfer_cards(const Station &station, const TransferCardBatch &request,
                                      const CardWriter &writer, const CardBatchEvents &events)
{
    // Total starts at zero and is summed per client below, before begin, so the first progress
    // call already knows it.
    Batch batch{station, writer, events, {}, {}, 0, 0};
    const QString template_path = station.data.waste_transfer_template();
    if (QString problem = card_template_problem(template_path); !problem.isEmpty()) {
        batch.outcome.error = problem;
        return batch.outcome;
    }
    WasteMonth month;
    if (const Result read =
            read_waste_month(station.data, station.settings, request.year, request.month, &month);
        read.failed()) {
        batch.outcome.error = station.messages.text(read.error);
        return batch.outcome;
    }
    if (const QString cut = waste_month_cut_text(station.messages, month); !cut.isEmpty())
        batch.outcome.warnings.append(cut);
    // materials[c] holds the material codes of request.clients[c]: one card per code.
    QList<QStringList> materials;
    for (const CardClient &client : request.clients) {
        materials.append(card_materials_of(month, client.code));
        batch.total += int(materials.last().size());
    }
    if (!batch.begin())
        return batch.outcome;
    for (int c = 0; c < request.clients.size(); ++c) {
        const CardClient &client = request.clients[c];
        // Each client's cards go in a folder named after the client. target_usable creates that
        // folder when it is missing.
        const QDir folder(
            QDir(request.target_folder).filePath(transfer_card_folder_name(client.name)));
        for (const QString &material : std::as_const(materials[c])) {
            batch.progress();
            if (batch.cancelled())
                return batch.outcome;
            ++batch.done;
            const QString path = folder.filePath(transfer_card_file_name(
                request.year, request.month, client.code, material, request.aggregated));
            if (!target_usable(path)) {
                batch.skip(cannot_create(path));
                continue;
            }
            TransferCard card{client.code,   client.name,        material, request.year,
                              request.month, request.aggregated, 0};
            // A card regenerated for the same month, client and material gets its stored number
            // back with fresh false, so a failed fill then keeps that number.
            bool fresh = false;
            if (const Result reserved =
                    reserve_card_number(station.data, request.year, request.month, client.code,
                                        material, &card.number, &fresh);
                !reserved.ok()) {
                batch.outcome.error = station.messages.text(reserved.error);
                return batch.outcome;
            }
            if (!writer.fill(transfer_card_fill(card, month, batch.signer, template_path, path))
                     .ok()) {
                // A number nobody holds a card of would leave a gap.
                if (fresh) {
                    // The result is not checked; the error reported is the save error.
                    release_card_number(station.data, request.year, request.month, client.code,
                                        material, card.number);
                }
                batch.outcome.error = cannot_save(path);
                return batch.outcome;
            }
            batch.outcome.written.append(path);
        }
    }
    batch.progress();
    return batch.outcome;
}
