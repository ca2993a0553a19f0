/*
 * Turns journal heads into a text file and back: heads_text writes a comment line, then one
 * tab-separated UTF-8 line per head, and parse_heads reads that text, skipping blank and '#'
 * lines.
 */
#include "core/journal/journal_heads.h"

#include <QRegularExpression>

QByteArray heads_text(const QList<JournalHead> &heads)
{
    QByteArray out = "# waga verify: stacja, plik dziennika, wierszy, wartość łańcucha\n";
    for (const JournalHead &h : heads)
        out += h.station.toUtf8() + '\t' + h.file.toUtf8() + '\t' + QByteArray::number(h.lines) +
               '\t' + h.chain + '\n';
    return out;
}

bool parse_heads(const QByteArray &text, QList<JournalHead> *heads, QString *error)
{
    static const QRegularExpression chain(QStringLiteral("^[0-9a-f]{64}$"));
    // On failure, heads keeps the lines parsed before the bad one.
    heads->clear();
    int number = 0;
    for (QByteArray line : text.split('\n')) {
        // Counts skipped lines too, so the error names the line's place in the text.
        ++number;
        // Strips the CR of CRLF line endings.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> f = line.split('\t');
        JournalHead h;
        bool number_ok = false;
        if (f.size() == 4) {
            h.station = QString::fromUtf8(f[0]);
            h.file = QString::fromUtf8(f[1]);
            h.lines = f[2].toInt(&number_ok);
            h.chain = f[3];
        }
        // A line without exactly four fields leaves number_ok false, so it fails here; uppercase
        // hex chains are rejected too.
        if (!number_ok || h.lines < 1 || h.file.contains(QLatin1Char('/')) ||
            !chain.match(QString::fromLatin1(h.chain)).hasMatch()) {
            *error = QStringLiteral("wiersz %1: oczekiwano: stacja, plik, wierszy, wartość "
                                    "łańcucha (oddzielone tabulatorem)")
                         .arg(number);
            return false;
        }
        heads->append(h);
    }
    return true;
}
