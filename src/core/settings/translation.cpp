/*
 * Loads the interface and message translations from their ini files. InterfaceTexts keeps only the
 * listed interface keys that the file holds, in list order, and answers lookups by scanning that
 * list. message_section picks a message's section by key prefix. translate_messages resets every
 * message and then lays the file's texts over it.
 */
#include "core/settings/translation.h"

InterfaceTexts::InterfaceTexts(const IniFile &file)
{
    for (const InterfaceKey &k : interface_keys()) {
        // Only keys from interface_keys() are looked up, so any other entry of the file is never
        // read.
        if (const std::optional<QString> text = file.value(k.section, k.key))
            texts_.append({k.section, k.key, *text});
    }
}

InterfaceTexts InterfaceTexts::read(const DataFolder &data)
{
    IniFile file;
    IniFile::read(data.tr_i_de(), &file);
    return InterfaceTexts(file);
}

QList<InterfaceText> InterfaceTexts::of_section(const QString &section) const
{
    QList<InterfaceText> list;
    for (const InterfaceText &t : texts_) {
        if (t.section == section)
            list.append(t);
    }
    return list;
}

std::optional<QString> InterfaceTexts::value(const QString &section, const QString &key) const
{
    // Returns the first entry whose section and key both match.
    for (const InterfaceText &t : texts_) {
        if (t.section == section && t.key == key)
            return t.text;
    }
    return std::nullopt;
}

QString InterfaceTexts::text(const QString &section, const QString &key,
                             const QString &current) const
{
    // When the file gave nothing for the key, the caller's own text comes back unchanged.
    return value(section, key).value_or(current);
}

QString message_section(const QString &key)
{
    // Longer prefixes first: a ticket window message starts like a printout one.
    static const struct
    {
        const char *prefix;
        const char *section;
    } kSections[] = {
        {"M_FPRINT_COMPORTPRINTER_", "Fprint_comportprinter"},
        {"M_FPRINT_", "Fprint"},
        {"M_FMAIN_", "Fmain"},
        {"M_FWEIGHT_", "Fweight"},
        {"M_FREPORT_", "Freport"},
        {"M_FPARAMS_", "Fparams"},
        {"M_FLOGIN_", "Flogin"},
        {"M_FCLIENT_", "Fclient"},
        {"M_FMATERIAL_", "Fmaterial"},
        {"M_FCAR_", "Fcar"},
        {"M_FNEW_CLI_", "Fnew_client"},
        {"M_FNEW_MAT_", "Fnew_material"},
        {"M_FNEW_CAR_", "Fnew_car"},
        {"M_FAUTOADD_WEIGHTS_", "Fautoadd_weights"},
        // Problems of the data folder, which any window may show.
        {"M_STORE_", "Store"},
    };
    // The first matching prefix wins, so table order decides: "M_FPRINT_COMPORTPRINTER_X" hits the
    // first entry and goes to Fprint_comportprinter, where "M_FPRINT_" alone would give Fprint.
    for (const auto &s : kSections) {
        if (key.startsWith(QLatin1String(s.prefix)))
            return QString::fromLatin1(s.section);
    }
    // An empty section makes translate_messages skip the key.
    return {};
}

void translate_messages(MessageTable &messages, const IniFile &file)
{
    // The reset comes first, so a message the file lacks reverts to Polish instead of keeping an
    // earlier translation.
    messages.reset_to_defaults();
    for (const QString &key : MessageTable::keys()) {
        const QString section = message_section(key);
        // A key with no section is never looked up and keeps its default text.
        if (section.isEmpty())
            continue;
        if (const std::optional<QString> text = file.value(section, key))
            messages.set(key, *text);
    }
}

void translate_messages(MessageTable &messages, const DataFolder &data)
{
    IniFile file;
    IniFile::read(data.tr_m_de(), &file);
    translate_messages(messages, file);
}
