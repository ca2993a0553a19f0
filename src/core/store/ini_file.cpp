/*
 * Parses INI lines into a map from folded section names to maps of folded keys and their values,
 * then answers lookups from that map. read gets the lines from read_lines and hands them to parse.
 * parse walks the lines once, with a pointer to the section being filled. value folds and trims
 * its arguments before looking them up.
 */
#include "core/store/ini_file.h"

#include "core/store/text_file.h"

#include <QSet>

namespace {

bool is_blank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only spaces and tabs: a C1 control character (an undefined Windows-1250
// byte) belongs to the text.
QString trim_blanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_blank(text[begin]))
        ++begin;
    while (end > begin && is_blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString folded(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace

Result IniFile::read(const QString &path, IniFile *ini)
{
    *ini = IniFile();
    QStringList lines;
    const Result read = read_lines(path, &lines);
    if (read.ok())
        *ini = parse(lines);
    return read;
}

IniFile IniFile::parse(const QStringList &lines)
{
    IniFile ini;
    QSet<QString> seen_sections;
    // Null while the lines belong to no section, or to a repeated one.
    QHash<QString, QString> *section = nullptr;
    for (const QString &line : lines) {
        const QString text = trim_blanks(line);
        if (text.startsWith(QLatin1Char('['))) {
            // Any bracket line ends the current section, even one without "]". The keys that
            // follow it are then dropped until a good section line comes.
            section = nullptr;
            const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
            if (close < 0)
                continue;
            // The name lies between the first character and the last "]": "[ Wagi ]x" gives " Wagi
            // ", then "wagi".
            const QString name = folded(trim_blanks(QStringView(text).mid(1, close - 1)));
            // A repeated section leaves `section` null, so its keys are skipped and the first
            // section's values stand.
            if (seen_sections.contains(name))
                continue;
            seen_sections.insert(name);
            section = &ini.sections_[name];
            continue;
        }
        // Comment lines are checked after trimming, so an indented ";" line is a comment too.
        if (!section || text.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = folded(trim_blanks(QStringView(text).left(equals)));
        if (key.isEmpty() || section->contains(key))
            continue;
        QString value = trim_blanks(QStringView(text).mid(equals + 1));
        // The quotes go only when both ends have one: a lone leading quote stays part of the
        // value.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        value.truncate(kMaxValueLength);
        section->insert(key, value);
    }
    return ini;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const auto s = sections_.constFind(folded(section.trimmed()));
    if (s == sections_.constEnd())
        return std::nullopt;
    const auto k = s->constFind(folded(key.trimmed()));
    if (k == s->constEnd())
        return std::nullopt;
    return *k;
}
