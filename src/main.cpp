#include "core/bdo/bdo_cli.h"
#include "core/journal/verify_cli.h"
#include "core/mail/mail_cli.h"
#include "core/operations/admin_password_cli.h"
#include "core/report/report_cli.h"
#include "gui/app/Startup.h"
#include "gui/app/qt_translations.h"
#include "waga_version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const char kUsage[] =
    "Użycie:\n"
    "  waga [OPERATOR {HASŁO|-}]  okno programu, uruchamiane w folderze stanowiska\n"
    "                             (zob. waga-station); z operatorem i hasłem (\"-\": hasło\n"
    "                             ze standardowego wejścia) loguje bez okna logowania\n"
    "  waga report OPCJE          raport ważeń bez okna (man waga-report)\n"
    "  waga verify OPCJE          sprawdzenie dziennika ważeń (man waga-verify)\n"
    "  waga serve OPCJE           ważenia przez HTTP dla biura (man waga-serve)\n"
    "  waga bdo status|resend     potwierdzenia kart przekazania w BDO bez okna\n"
    "  waga mail status|resend    dokumenty ważenia wysyłane klientom pocztą, bez okna\n"
    "  waga reset-admin-password  hasło ADMINISTRATOR znów 351, pozostali operatorzy bez zmian\n"
    "  waga --version             wersja programu\n"
    "  waga --help                ten opis\n";

bool set(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

// Without a display Qt's platform plugin would abort with a screenful of
// its own words; a platform named by hand or on the command line is left
// to Qt.
bool display_missing(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return false;
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM");
}

// `waga serve` is the program waga-serve, which takes this process over:
// beside this program in a build folder, in libexec/waga of an installed one.
// Apart, so that every start of the window program does not load the HTTP
// server and the network libraries under it.
int run_serve(int argc, char *argv[])
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
    dir = dir.substr(0, dir.rfind('/') + 1);
    std::string program = dir + "waga-serve";
    if (access(program.c_str(), X_OK) != 0)
        program = dir + "../libexec/waga/waga-serve";
    std::vector<char *> arguments{program.data()};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "waga: nie można uruchomić %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The command-line forms run without a display: they are chosen before
    // anything of the windows is created.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("waga %s\n", WAGA_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        QCoreApplication app(argc, argv);
        return report_command_main(QCoreApplication::arguments().mid(2));
    }
    if (argc > 1 && std::strcmp(argv[1], "verify") == 0) {
        QCoreApplication app(argc, argv);
        return verify_command_main(QCoreApplication::arguments().mid(2));
    }
    if (argc > 1 && std::strcmp(argv[1], "serve") == 0)
        return run_serve(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "reset-admin-password") == 0) {
        QCoreApplication app(argc, argv);
        return admin_password_command_main({});
    }
    if (argc > 1 && std::strcmp(argv[1], "bdo") == 0) {
        QCoreApplication app(argc, argv);
        return bdo_command_main(QCoreApplication::arguments().mid(2));
    }
    if (argc > 1 && std::strcmp(argv[1], "mail") == 0) {
        QCoreApplication app(argc, argv);
        return mail_command_main(QCoreApplication::arguments().mid(2));
    }
    if (display_missing(argc, argv)) {
        std::fputs("waga: brak ekranu (ani DISPLAY, ani WAYLAND_DISPLAY); okno programu wymaga "
                   "ekranu, bez niego działają: waga report, waga verify, waga serve, waga bdo, "
                   "waga mail, "
                   "waga --help\n",
                   stderr);
        return 1;
    }
    // The spooler is asked while the application and its display connection
    // are made.
    Platform machine = Platform::system_asking_ahead();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Waga"));
    QApplication::setApplicationVersion(QStringLiteral(WAGA_VERSION));
    install_qt_translations(QLocale::system());
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    return run_waga(arguments, std::move(machine));
}
