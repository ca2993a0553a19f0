/*
 * Serves three built-in resources at fixed paths; the kAssets table drives both the set of routes
 * and the lookups of web_page_file.
 */
#include "core/serve/web_page.h"

#include "core/serve/api_server.h"

#include <QFile>
#include <QHttpServerResponse>

namespace {

struct Asset
{
    const char *path;
    const char *resource;
    const char *mime;
};

constexpr Asset kAssets[] = {
    {"/", ":/web/index.html", "text/html; charset=utf-8"},
    {"/waga.css", ":/web/waga.css", "text/css; charset=utf-8"},
    {"/waga.js", ":/web/waga.js", "text/javascript; charset=utf-8"},
};

// The match is exact and case-sensitive: "/waga.css" finds the style, while "/waga.css/" or
// "/WAGA.css" gives null.
const Asset *asset_at(const QString &path)
{
    for (const Asset &asset : kAssets)
        if (path == QLatin1String(asset.path))
            return &asset;
    return nullptr;
}

// Returns empty bytes when the resource cannot be opened.
QByteArray resource_bytes(const char *resource)
{
    QFile file(QString::fromLatin1(resource));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QStringList web_page_paths()
{
    QStringList paths;
    for (const Asset &asset : kAssets)
        paths << QString::fromLatin1(asset.path);
    return paths;
}

QByteArray web_page_file(const QString &path)
{
    const Asset *asset = asset_at(path);
    return asset ? resource_bytes(asset->resource) : QByteArray();
}

void add_web_page_routes(ApiServer &server)
{
    for (const Asset &asset : kAssets) {
        const QByteArray mime = asset.mime;
        // The bytes are read once, as the route is added, and copied into the handler; a resource
        // that fails to open is served as an empty body with status 200.
        const QByteArray bytes = resource_bytes(asset.resource);
        const auto page = [mime, bytes](const ApiRequest &) {
            QHttpServerResponse response(mime, bytes);
            // Nothing but our own files and our own API, whatever a field of
            // a weighing may hold; the page is never framed by another site.
            response.setHeader("Content-Security-Policy",
                               "default-src 'none'; script-src 'self'; style-src 'self'; "
                               "connect-src 'self'; img-src 'self' data:; "
                               "frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
            // nosniff holds the browser to the declared types, no-referrer sends no page address
            // onward, and no-cache makes the browser revalidate on every load.
            response.setHeader("X-Content-Type-Options", "nosniff");
            response.setHeader("Referrer-Policy", "no-referrer");
            response.setHeader("Cache-Control", "no-cache");
            return response;
        };
        // Open routes need no token.
        server.add_route(QHttpServerRequest::Method::Get, QString::fromLatin1(asset.path), page,
                         RouteAccess::Open);
    }
}
