// A crash while the X connection is broken ends the app as a lost display
// does (status 1 and the one line); any other crash stays a crash. Each case
// runs in a child process, which is what crashes.
#include "platform/X11DisplayLoss.h"
#include "support/TestEnvironment.h"

#include <QtTest>

#include <csignal>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace velmo;

namespace {

enum class Connection { none, broken, live };
enum class Crash { none, insideTheWork, afterTheWork };

struct ChildEnd {
    bool exited = false;
    int status = 0; // the exit status, or the signal that ended it
    QByteArray errorOutput;

    bool saidTheDisplayWasLost() const
    {
        return errorOutput.count("Velmo: the connection to the X server was lost; quitting.\n") == 1;
    }
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// How a child is expected to end.
enum class Ending { asLostDisplay, crashed, normally };

// A real fault, which runs again when a handler returns (a raised signal would
// not): a store to a page mapped without access. The sanitizers let it through
// to the hardware, where a store through a null pointer would be stopped by
// their own check before any signal handler ran.
void crashHere()
{
    void* const page = ::mmap(nullptr, size_t(::sysconf(_SC_PAGESIZE)), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

xcb_connection_t* connect(Connection kind)
{
    switch (kind) {
    case Connection::none:
        return nullptr;
    case Connection::broken:
        // No server answers here: xcb hands back a connection in error.
        return xcb_connect("unix:path=/nonexistent/velmo-no-x-server", nullptr);
    case Connection::live:
        return xcb_connect(nullptr, nullptr);
    }
    return nullptr;
}

ChildEnd runInChild(Connection kind, Crash crash)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        runWhereDisplayLossMayCrash(connect(kind), [crash] {
            if (crash == Crash::insideTheWork)
                crashHere();
        });
        if (crash == Crash::afterTheWork)
            crashHere();
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    ChildEnd end;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        end.errorOutput.append(buffer, got);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return end;
}

} // namespace

Q_DECLARE_METATYPE(Connection)
Q_DECLARE_METATYPE(Crash)
Q_DECLARE_METATYPE(Ending)

class TestX11DisplayLoss : public QObject {
    Q_OBJECT
private slots:
    void crashWhileGuarded_data()
    {
        QTest::addColumn<Connection>("connection");
        QTest::addColumn<Crash>("crash");
        QTest::addColumn<Ending>("ending");
        QTest::newRow("crash, connection broken") << Connection::broken << Crash::insideTheWork << Ending::asLostDisplay;
        QTest::newRow("crash, connection live") << Connection::live << Crash::insideTheWork << Ending::crashed;
        QTest::newRow("crash, not on X11") << Connection::none << Crash::insideTheWork << Ending::crashed;
        QTest::newRow("crash after the work, connection broken")
            << Connection::broken << Crash::afterTheWork << Ending::crashed;
        QTest::newRow("no crash, connection broken") << Connection::broken << Crash::none << Ending::normally;
    }
    void crashWhileGuarded()
    {
        QFETCH(Connection, connection);
        QFETCH(Crash, crash);
        QFETCH(Ending, ending);
        if (connection == Connection::live) {
            xcb_connection_t* probe = xcb_connect(nullptr, nullptr);
            const bool served = !xcb_connection_has_error(probe);
            xcb_disconnect(probe);
            if (!served)
                QSKIP("no X server to connect to");
        }
        const ChildEnd end = runInChild(connection, crash);
        switch (ending) {
        case Ending::asLostDisplay:
            QVERIFY(end.exited);
            QCOMPARE(end.status, 1);
            QVERIFY2(end.saidTheDisplayWasLost(), end.errorOutput.constData());
            break;
        case Ending::crashed:
            // By the fault's signal; a sanitizer's handler reports it and exits or aborts instead.
            QVERIFY(!end.exited ? end.status == SIGSEGV || (kSanitized && end.status == SIGABRT) : end.status != 0);
            QVERIFY2(!end.saidTheDisplayWasLost(), end.errorOutput.constData());
            break;
        case Ending::normally:
            QVERIFY(end.exited);
            QCOMPARE(end.status, 0);
            QVERIFY(end.errorOutput.isEmpty());
            break;
        }
    }
};

VELMO_TEST_MAIN(TestX11DisplayLoss)
#include "tst_x11_display_loss.moc"
