// Rewrites one file in place forever, switching its lines between the "a"
// and the "b" form, until it is killed. Used to show that a writer killed at
// any moment leaves the file whole.
#include "core/store/text_file.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    for (bool first = true;; first = false) {
        const Result s = rewrite_file(path, [](const QString &line, int) {
            QString next = line;
            if (line.startsWith(QLatin1String("a-line")))
                next.replace(0, 1, QLatin1Char('b'))
                    .replace(QString::fromUtf8("ł"), QString::fromUtf8("ąą"));
            else
                next.replace(0, 1, QLatin1Char('a'))
                    .replace(QString::fromUtf8("ąą"), QString::fromUtf8("ł"));
            return LineAction::replace(next);
        });
        if (!s.ok())
            return 1;
        if (first) {
            std::puts("running");
            std::fflush(stdout);
        }
    }
}
