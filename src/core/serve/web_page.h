#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class ApiServer;

// The site manager's web page: one page and its script and style, built into
// the program (no file beside it, nothing from another server), served at `/`.
// They hold no data: the page asks the API for everything with the token it
// was opened with, so they are open routes.
void add_web_page_routes(ApiServer &server);

// The paths the page and its assets are served at.
QStringList web_page_paths();

// The bytes served at `path` (one of web_page_paths()), empty for another path.
QByteArray web_page_file(const QString &path);
