#pragma once

#include "core/serve/serve_data.h"

class ApiServer;

// GET /api/v1/webhooks: each address of webhooki.ini with what the sender
// of the folder last wrote of it (webhook_state.h), whichever process sends.
void add_webhook_routes(ApiServer &server, const ServeData &serve);
