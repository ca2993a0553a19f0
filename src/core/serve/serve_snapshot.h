#pragma once

#include "core/serve/api_server.h"
#include "core/serve/serve_data.h"

// Every answer of `waga serve` that reads the data folder reads it through
// one read snapshot (core/store/read_snapshot.h), taken as the answer
// begins: the stations' changes go on meanwhile, and the answer shows the
// folder as it was between two of them, never half of one nor a line that
// a failing change takes back. The snapshot holds the files of the data set
// and, of the weighings' monthly files, those of the months the request
// names: its range (`from`, `to`, today by default) and the month of the
// weighing an id names.
//
// `handler` answered within the snapshot; 503 when the folder's lock
// cannot be had as long as a station would wait for it (a station's change
// that does not end, a folder that cannot be reached).
ApiHandler read_through_snapshot(const ServeData &serve, ApiHandler handler);
