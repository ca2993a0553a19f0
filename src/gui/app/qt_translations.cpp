/*
 * Loads Qt's catalogue for the system's locale, or failing that for Polish, and installs it on the
 * application.
 */
#include "gui/app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator *install_qt_translations(const QLocale &system)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // A child of the application, so it lives as long as the application; deleted below when
    // neither load succeeds.
    auto *qt = new QTranslator(QCoreApplication::instance());
    // "qt" names the catalogue that loads every Qt module's texts.
    if (qt->load(system, QStringLiteral("qt"), QStringLiteral("_"), folder) ||
        qt->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qt"),
                 QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(qt);
        return qt;
    }
    delete qt;
    return nullptr;
}
