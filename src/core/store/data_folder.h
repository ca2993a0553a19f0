#pragma once

#include <QString>

// What the operator is told when a change is refused while a shared data
// folder cannot be reached.
QString folder_unreachable_text();

// The data folder `dane/` of the working directory at start-up, and the
// absolute path of every file of the data set. Fixed for the whole run, so a
// later change of the working directory does not move the data.
struct DataFolder
{
    QString dir; // absolute, ends with "/"

    static DataFolder in_working_directory(const QString &working_directory);
    // The folder a command's --data names (relative to the working
    // directory), or without one the working directory's dane/.
    static DataFolder for_command(const QString &working_directory, const QString &data_option);
    bool exists() const;

    QString file(const QString &name) const { return dir + name; }

    QString plac() const { return file(QStringLiteral("plac.txt")); }
    QString plac_p() const { return file(QStringLiteral("plac_p.txt")); }
    QString klient() const { return file(QStringLiteral("klient.txt")); }
    QString material() const { return file(QStringLiteral("material.txt")); }
    QString opakowanie() const { return file(QStringLiteral("opakowanie.txt")); }
    QString miasto() const { return file(QStringLiteral("miasto.txt")); }
    QString info() const { return file(QStringLiteral("info.txt")); }
    QString vat() const { return file(QStringLiteral("vat.txt")); }
    QString operators() const { return file(QStringLiteral("operator.txt")); }
    QString pojazdy() const { return file(QStringLiteral("pojazdy.txt")); }
    QString pojazdy_tara() const { return file(QStringLiteral("pojazdy_tara.txt")); }
    QString szablon() const { return file(QStringLiteral("szablon.txt")); }
    QString auto_waga() const { return file(QStringLiteral("auto_waga.txt")); }
    QString auto_waga_wl() const { return file(QStringLiteral("auto_waga_wl.txt")); }
    QString nast_dok() const { return file(QStringLiteral("nast_dok.txt")); }
    // The unattended lane's platform visits, one line each (visit_file.h).
    QString przejazdy() const { return file(QStringLiteral("przejazdy.txt")); }
    QString tr_i_de() const { return file(QStringLiteral("tr_i_de.ini")); }
    QString tr_m_de() const { return file(QStringLiteral("tr_m_de.ini")); }
    QString konfig() const { return file(QStringLiteral("konfig.ini")); }
    QString log() const { return file(QStringLiteral("log.txt")); }
    QString rs() const { return file(QStringLiteral("rs.txt")); }
    QString konfig_net() const { return file(QStringLiteral("konfig_net.txt")); }
    QString waste_record_template() const
    {
        return file(QStringLiteral("WZOR_karty_ewidencji_odpadu.xls"));
    }
    QString waste_transfer_template() const
    {
        return file(QStringLiteral("WZOR_karty_przekazania_odpadu.xls"));
    }
};
