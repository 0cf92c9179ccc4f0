#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/prctl.h>

namespace velmo::test {

QString isolateHome()
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/velmo-test-XXXXXX"));
    const QString home = root.path();
    const auto set = [&](const char* name, const QString& sub) {
        const QString path = sub.isEmpty() ? home : home + QLatin1Char('/') + sub;
        QDir().mkpath(path);
        qputenv(name, path.toLocal8Bit());
    };
    set("HOME", QString());
    set("XDG_CONFIG_HOME", QStringLiteral(".config"));
    set("XDG_DATA_HOME", QStringLiteral(".local/share"));
    set("XDG_CACHE_HOME", QStringLiteral(".cache"));
    set("XDG_STATE_HOME", QStringLiteral(".local/state"));
    QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Never the user's session bus. A test may be given an address that
    // cannot connect, so that libdbus fails at once instead of forking to
    // launch a bus (see velmo_sanitizer_environment).
    const QByteArray testBus = qgetenv("VELMO_TEST_SESSION_BUS");
    if (testBus.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", testBus);
    // Qt Test prints a crashed test's stacks through gdb, which it starts as
    // a child; where ptrace is kept to ancestors, that child may attach.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    return home;
}

QString sourceDir() { return qEnvironmentVariable("VELMO_SOURCE_DIR", QStringLiteral(VELMO_SOURCE_DIR_FALLBACK)); }
QString buildDir() { return qEnvironmentVariable("VELMO_BUILD_DIR", QStringLiteral(VELMO_BUILD_DIR_FALLBACK)); }

} // namespace velmo::test
