#pragma once
// Every test process runs with its own empty home and XDG folders, so nothing a
// test writes (settings, store, Trash, ~/.velmo) touches the developer's files.
#include <QString>
#include <QtTest>

namespace velmo::test {

// Points HOME and the XDG folders at a fresh temporary folder and lets Qt
// Test's gdb print a crash's stacks; call before the application object
// exists. Returns that folder. (Every test program is kept off public hosts
// without asking: PublicHostGuard.h.)
QString isolateHome();

// Folder of the source tree and of the build tree (set by CTest).
QString sourceDir();
QString buildDir();

} // namespace velmo::test

#define VELMO_TEST_MAIN_IMPL(TestObject, AppType)                   \
    int main(int argc, char** argv)                                 \
    {                                                               \
        velmo::test::isolateHome();                                 \
        AppType app(argc, argv);                                    \
        app.setOrganizationName(QStringLiteral("Velmo"));           \
        app.setApplicationName(QStringLiteral("Velmo"));            \
        TestObject tc;                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                  \
        return QTest::qExec(&tc, argc, argv);                       \
    }

#define VELMO_TEST_MAIN(TestObject) VELMO_TEST_MAIN_IMPL(TestObject, QCoreApplication)
#define VELMO_GUI_TEST_MAIN(TestObject) VELMO_TEST_MAIN_IMPL(TestObject, QApplication)
