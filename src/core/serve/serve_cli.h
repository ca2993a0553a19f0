#pragma once

#include <QString>
#include <QStringList>

// `waga serve`: the weighings of the data folder over HTTP for the site's
// office and its accounting, without a display. It only reads the folder.

constexpr int kServeFailed = 1; // the data folder, tokens, certificate or address could not be used
constexpr int kServeBadUsage = 2; // the arguments are wrong

// `arguments` are those after "serve". Runs until the process is ended.
int serve_command_main(const QStringList &arguments);
