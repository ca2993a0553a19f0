#include "core/serve/serve_routes.h"

#include "core/serve/api_server.h"

void add_serve_routes(ApiServer &server, const ServeData &serve)
{
    add_weighing_routes(server, serve);
}
