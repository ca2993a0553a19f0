#pragma once

#include "core/operations/operations.h"
#include "core/weighing/weighing_form.h"

#include <QString>

class Dialogs;
class QWidget;
struct Station;

// Before a finished weighing is opened for editing, from the main window or
// the report: it must still be stored, must not be a weighing of several
// portions, and the operator confirms. Fills the request of the document
// (mode 100) with the weighing and its second mass; false when the edit is
// not to go on (the operator has been told why, or said no). `gone` tells
// that the weighing is no longer stored, so the caller's list is stale.
bool ask_to_edit_finished(Station &station, Dialogs &dialogs, QWidget *parent,
                          const FinishedWeighingKey &key, const QString &second_mass_text,
                          WeighingRequest *request, bool *gone = nullptr);
