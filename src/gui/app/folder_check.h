#pragma once

struct Station;
class Dialogs;
class QWidget;

// True, after telling the operator, while the shared data folder cannot be
// reached (Station::folder_reachable); every window asks here before it
// changes shared data.
bool refuse_while_unreachable(const Station &station, Dialogs &dialogs, QWidget *parent);
