#pragma once

#include "core/serve/serve_data.h"

class ApiServer;

// GET /api/v1/yard (the open weighings), /api/v1/clients, /api/v1/materials
// and /api/v1/vehicles, each paged as JSON or whole as CSV (`.csv` or
// ?format=csv). Read only.
void add_list_routes(ApiServer &server, const ServeData &serve);
