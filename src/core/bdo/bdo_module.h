#pragma once

#include <QString>

class BdoClient;

// The module of the national waste database's interface (libwaga_bdo.so),
// loaded once at its first use, found where the camera module is found
// ($WAGA_MODULE_DIR, beside the program, the program's library folder).
// Null when it cannot be loaded; `why` then says what was tried.
BdoClient *bdo_client(QString *why = nullptr);
