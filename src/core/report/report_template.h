#pragma once

#include <QString>
#include <QStringList>

// A report template: the clients (by short name) and materials (by code)
// whose finished weighings a template report takes, with the two header
// lines the workbook starts with. Kept in szablon.txt of the data folder.
struct ReportTemplate
{
    QString name; // compared exactly, case included
    QString description;
    QString header1;
    QString header2;
    QStringList client_shortnames; // in the file's order
    QStringList material_codes;    // in the file's order
};
