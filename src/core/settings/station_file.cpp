/*
 * Reads the per-station INI file into a StationFile, one line at a time. read first resets the
 * record, treats a missing file as success with defaults, and then follows the current section,
 * handing each key=value pair to that section's parser. Any line that no parser accepts is
 * recorded in `skipped` and, if a list is given, in `warnings`. load wraps read and discards its
 * Result. device_for then turns COM numbers into device nodes using the [porty] entries.
 */
#include "core/settings/station_file.h"

#include "core/store/text_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace {

bool parse_flag(const QString &value, bool *flag)
{
    // Only exactly "1" or "0" is accepted; "true" or "yes" fails and leaves the flag at its
    // default.
    if (value == QLatin1String("1")) {
        *flag = true;
        return true;
    }
    if (value == QLatin1String("0")) {
        *flag = false;
        return true;
    }
    return false;
}

// "COM3" (any case) -> 3; 0 when the key names no COM port of the range.
int com_number(const QString &key)
{
    if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = key.mid(3).toInt(&ok);
    // "COM0", "COM17" and "COMx" all give 0, which the [porty] handler treats as not understood.
    return ok && n >= 1 && n <= 16 ? n : 0;
}

bool parse_count(const QString &value, int low, int high, int *count)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    // The bounds are inclusive. On failure the count is left alone, so the default stays.
    if (!ok || n < low || n > high)
        return false;
    *count = n;
    return true;
}

bool parse_mass(const QString &value, double *mass)
{
    bool ok = false;
    // A decimal comma is accepted: "0,5" gives 0.5. The copy is needed because `value` is const.
    // Negative masses are refused.
    const double v = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || v < 0)
        return false;
    *mass = v;
    return true;
}

// A key of an indicator's data plate; false when the key is none of them.
bool parse_scale_key(const QString &key, const QString &value, ScaleData *data, bool *understood)
{
    auto is = [&](const char *name) {
        return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // A known key with a bad value still returns true with `understood` false, so the [waga]
    // caller does not try its other keys on it.
    if (is("Max"))
        *understood = parse_mass(value, &data->max);
    else if (key == QLatin1String("e") || key == QLatin1String("E"))
        *understood = parse_mass(value, &data->e);
    else if (is("min"))
        *understood = parse_mass(value, &data->minimum);
    else if (is("strefa_zera"))
        *understood = parse_mass(value, &data->zero_band);
    else if (is("czas_stabilnosci"))
        *understood = parse_count(value, 0, 60000, &data->stability_ms);
    else if (is("powrot_do_zera"))
        *understood = parse_flag(value, &data->return_to_zero);
    else
        return false;
    return true;
}

// "kamera2_adres" -> slot 2 and "adres"; 0 when the key names no camera.
int camera_slot(const QString &key, QString *field)
{
    // Index 6 must be the slot digit and index 7 the underscore; the minimum size of 9 requires a
    // field name after it. "kamera2_" and "kamera12_adres" give 0.
    if (!key.startsWith(QLatin1String("kamera"), Qt::CaseInsensitive) || key.size() < 9 ||
        key[7] != QLatin1Char('_'))
        return 0;
    // digitValue gives -1 for a non-digit, which the range test then refuses.
    const int slot = key[6].digitValue();
    if (slot < 1 || slot > StationFile::kCameraCount)
        return 0;
    *field = key.mid(8).toLower();
    return slot;
}

bool parse_mail_key(const QString &key, const QString &value, MailAccount *mail)
{
    // Keys match in any case. The text fields accept any value, including an empty one.
    const QString k = key.toLower();
    if (k == QLatin1String("serwer"))
        mail->server = value;
    else if (k == QLatin1String("port"))
        return parse_count(value, 1, 65535, &mail->port);
    else if (k == QLatin1String("zabezpieczenie")) {
        // Nothing in clear: a server that offers neither is no server to
        // send a client's documents and our password through.
        if (value.compare(QLatin1String("tls"), Qt::CaseInsensitive) == 0)
            mail->implicit_tls = true;
        else if (value.compare(QLatin1String("starttls"), Qt::CaseInsensitive) == 0)
            mail->implicit_tls = false;
        else
            return false;
    } else if (k == QLatin1String("konto"))
        mail->user = value;
    else if (k == QLatin1String("haslo"))
        mail->password = value;
    else if (k == QLatin1String("nadawca"))
        mail->sender = value;
    else if (k == QLatin1String("certyfikat"))
        mail->ca_file = value;
    else if (k == QLatin1String("czas_oczekiwania"))
        return parse_count(value, 1, 600, &mail->timeout_s);
    else
        return false;
    return true;
}

} // namespace

QString StationFile::default_path()
{
    // The variable, when set, is used as it stands, even if it is a relative path.
    const QString explicit_path = qEnvironmentVariable("WAGA_STATION_FILE");
    if (!explicit_path.isEmpty())
        return explicit_path;
    // The XDG rule: a relative XDG_CONFIG_HOME is invalid and ignored.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/waga/stanowisko.ini");
}

StationFile StationFile::load(const QString &path, QStringList *warnings)
{
    StationFile result;
    // On failure read has already reset `result` to the defaults, so load returns defaults.
    read(path, &result, warnings);
    return result;
}

Result StationFile::read(const QString &path, StationFile *file, QStringList *warnings)
{
    *file = StationFile{};
    QByteArray content;
    if (const Result read = read_file_bytes(path, &content); !read.ok())
        return read.status == Result::Missing ? Result::done() : read;
    StationFile &result = *file;
    // Lines of a CRLF file keep their CR here, but trimmed() removes it below. Line numbers in
    // warnings are the index plus 1.
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    auto warn = [&](int number, const QString &line) {
        const QString text = QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(line);
        result.skipped.append(text);
        if (warnings)
            warnings->append(text);
    };

    // Keys that come before any section header match no section and are warned about.
    QString section;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        // A "[" with no closing "]" is not a header and goes on to the key test.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Section names are lowercased, so "[Porty]" is read as "porty".
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines with no "=" and lines that start with "=" (an empty key) are warned about.
        if (eq <= 0) {
            warn(i + 1, line);
            continue;
        }
        const QString key = line.left(eq).trimmed();
        // A comment after the value, as the manual's examples write them;
        // a ";" or "#" inside a value (a password, an address) has no blank
        // before it.
        QString value = line.mid(eq + 1);
        // A comment needs whitespace before ";" or "#": "haslo=ab;cd" keeps "ab;cd", while
        // "COM2=brak ; none" gives "brak". The expression is compiled once.
        static const QRegularExpression comment(QStringLiteral("\\s[;#].*$"));
        value.remove(comment);
        value = value.trimmed();
        bool understood = false;
        if (section == QLatin1String("porty")) {
            const int com = com_number(key);
            // An empty value is warned about. A repeated COM number overwrites the earlier entry.
            if (com > 0 && !value.isEmpty()) {
                result.devices.insert(com, value);
                understood = true;
            }
        } else if (section == QLatin1String("waga2")) {
            // For [waga2] only `understood` matters; unknown keys leave it false.
            parse_scale_key(key, value, &result.scale_data[1], &understood);
        } else if (section == QLatin1String("waga")) {
            if (!parse_scale_key(key, value, &result.scale_data[0], &understood)) {
                if (key.compare(QLatin1String("odczyt_wagi_z_pliku"), Qt::CaseInsensitive) == 0)
                    understood = parse_flag(value, &result.read_weight_from_file);
                else if (key.compare(QLatin1String("zapis_wagi_do_pliku"), Qt::CaseInsensitive) ==
                         0)
                    understood = parse_flag(value, &result.write_weight_file);
                else if (key.compare(QLatin1String("ramki_zgodne"), Qt::CaseInsensitive) == 0)
                    understood =
                        parse_count(value, 1, StationFile::kMaxSteadyFrames, &result.steady_frames);
                else if (key.compare(QLatin1String("waga_osiowa"), Qt::CaseInsensitive) == 0)
                    understood = parse_count(value, 0, 2, &result.axle_indicator);
            }
        } else if (section == QLatin1String("kamery")) {
            QString field;
            if (const int slot = camera_slot(key, &field); slot > 0) {
                // camera_slot limits the slot to 1..kCameraCount, so the index is always in range.
                NetworkCamera &camera = result.network_cameras[size_t(slot - 1)];
                understood = true;
                if (field == QLatin1String("adres"))
                    camera.address = value;
                else if (field == QLatin1String("uzytkownik"))
                    camera.user = value;
                else if (field == QLatin1String("haslo"))
                    camera.password = value;
                else if (field == QLatin1String("nazwa"))
                    camera.name = value;
                else
                    understood = false;
            } else if (key.compare(QLatin1String("zdjecia_na_dokumencie"), Qt::CaseInsensitive) ==
                       0) {
                understood = parse_flag(value, &result.pictures_on_document);
            } else if (key.compare(QLatin1String("zapisuj_zdjecia"), Qt::CaseInsensitive) == 0) {
                understood = parse_flag(value, &result.store_pictures);
            }
        }
        // These tests are separate ifs, but each names its own section, so at most one handler
        // sets `understood` for a line.
        if (section == QLatin1String("modbus"))
            understood = result.lane.parse(key, value);
        if (section == QLatin1String("bdo") &&
            key.compare(QLatin1String("klucz_klienta"), Qt::CaseInsensitive) == 0) {
            result.bdo_client_secret = value;
            understood = true;
        }
        if (section == QLatin1String("poczta"))
            understood = parse_mail_key(key, value, &result.mail);
        if (section == QLatin1String("dane") &&
            key.compare(QLatin1String("udzial_bez_blokad"), Qt::CaseInsensitive) == 0)
            understood = parse_flag(value, &result.share_without_locks);
        // Lines in unknown sections end here too and are warned about in full.
        if (!understood)
            warn(i + 1, line);
    }
    // Skipped lines do not make the read fail.
    return Result::done();
}

QString StationFile::device_for(int com) const
{
    const auto it = devices.constFind(com);
    if (it != devices.constEnd())
        return it->compare(QLatin1String("brak"), Qt::CaseInsensitive) == 0 ? QString() : *it;
    // With no override, COM n maps to /dev/ttyS(n-1), so COM1 becomes /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(com - 1);
}
