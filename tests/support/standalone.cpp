// Compiled into every test executable: what ctest puts in the environment
// is set here too when it is missing, so that each test also runs on its own
// from the build folder (./tests/tst_owner_data) with the same result.

#include <QByteArray>
#include <QtGlobal>

namespace {

void default_env(const char *name, const QByteArray &value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

const bool environment_set = [] {
    default_env("QT_QPA_PLATFORM", "offscreen");
    default_env("WAGA_SOURCE_DIR", WAGA_TEST_SOURCE_DIR);
    default_env("WAGA_BINARY_DIR", WAGA_TEST_BINARY_DIR);
    default_env("WAGA_MODULE_DIR", WAGA_TEST_BINARY_DIR "/src");
    default_env("WAGA_STATION_FILE", WAGA_TEST_SOURCE_DIR "/tests/support/stanowisko-testy.ini");
    return true;
}();

} // namespace
