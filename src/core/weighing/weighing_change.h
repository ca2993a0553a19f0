#pragma once

#include <QString>

// What happened to a finished weighing after it was stored, for those that
// pass weighings on (the webhooks): the receiver that holds the stored one
// hears of each change.
enum class WeighingChange
{
    Edited,    // its texts (client, material, remarks...) changed
    Corrected, // its masses corrected by hand
    Deleted,   // it and its portions are gone
};

// The event's name in a webhook's body: "weighing.edited" and so on.
inline QString weighing_change_event(WeighingChange change)
{
    switch (change) {
    case WeighingChange::Edited:
        return QStringLiteral("weighing.edited");
    case WeighingChange::Corrected:
        return QStringLiteral("weighing.corrected");
    case WeighingChange::Deleted:
        break;
    }
    return QStringLiteral("weighing.deleted");
}
