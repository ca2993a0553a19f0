#pragma once

#include "core/print/owner_data.h"
#include "core/print/page_canvas.h"
#include "core/print/print_record.h"
#include "core/settings/messages.h"
#include "core/settings/settings.h"

#include <QDateTime>
#include <QSize>

// What goes on the weighing document page, drawn by one routine for the
// preview and the printer alike.

struct DocumentContent
{
    const PrintRecord *print = nullptr;
    const OwnerData *owner = nullptr;
    const Settings *settings = nullptr;
    const MessageTable *messages = nullptr;
    QSize logo_size;      // pixels of the owner's logo; empty when there is none
    QDateTime printed_at; // the print date on the page
};

// The three toggles of the preview.
struct DocumentOptions
{
    bool two_in_one = false; // two copies on one sheet
    bool prices = false;     // prices and values of the material
    bool axles = false;      // the axle table

    bool operator==(const DocumentOptions &) const = default;
};

struct DocumentOutcome
{
    // Whether some copy drew the axle table.
    bool axle_table = false;
    // False when a copy of the two-in-one page runs into its footer: the
    // sheet would print one copy over the other.
    bool fits = true;
};

// Page units: the page is 4958 wide (A4 at 600 dpi).
constexpr int kPageWidthUnits = 4958;

DocumentOutcome draw_document(PageCanvas &page, const DocumentContent &content,
                              const DocumentOptions &options);
