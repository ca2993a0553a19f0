#pragma once

#include <QString>
#include <QStringList>

class QHttpServer;

// The site manager's web page: one page and its script and style, built into
// the program (no file beside it, nothing from another server), served at `/`.
// They hold no data: the page asks the API for everything with the token it
// was opened with, so they are served without one.
void add_web_page_routes(QHttpServer &http);

// The paths the page and its assets are served at.
QStringList web_page_paths();

// The bytes served at `path` (one of web_page_paths()), empty for another path.
QByteArray web_page_file(const QString &path);
