#pragma once

class QLocale;
class QTranslator;

// Qt's own texts (file choosers, the print dialog, standard buttons, the
// question before a file is replaced) in the system's language, or in
// Polish, the language of the program's own texts, when Qt has no
// translation for the system's language. The installed translator (owned
// by the application), or null when Qt's translations are not installed.
QTranslator *install_qt_translations(const QLocale &system);
