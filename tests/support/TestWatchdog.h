#pragma once
// Every test program's time, against its ctest timeout: a test that waits
// past it would be killed by ctest with nothing said about why. velmo_test
// gives each test its timeout (VELMO_TEST_TIMEOUT); from it follow
//  - a deadline, some way before the timeout: a step's wait (waitForStep)
//    ends there at the latest and fails naming the step;
//  - a watchdog thread, started before main, that fires a little after the
//    deadline when the test is still running (a wait that is no step, a
//    blocking call): it names the test function and the step it was at,
//    prints what the test registered (the app's output) and every thread's
//    stack of the test process and of the processes it watches, ends those
//    processes and then its own, before ctest kills it.
// Without VELMO_TEST_TIMEOUT (a test run by hand) there is no deadline.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace velmo::test {

// Starts the watchdog for this process (once; velmo_test's programs call it before main).
void startTestWatchdog();

// The time left until the deadline; a day when there is none.
std::chrono::milliseconds timeLeftForSteps();

// The step the test is at, for the watchdog's report: set for the lifetime of the object.
class Step {
public:
    explicit Step(const QString& name);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

private:
    QString m_previous;
};

// The step the test is at ("" before the first).
QString currentStep();

// Waits (processing events) until `done` holds, at most `timeoutMs` and never
// past the deadline, as the step `name`. False when it did not come; the
// reason ("step 'name' did not come within 90 s") is then in stepFailure().
bool waitForStep(const QString& name, const std::function<bool()>& done, int timeoutMs);
// Why the last step that did not come failed.
QByteArray stepFailure();

// What a report prints about the test beyond this process's stacks, from the
// object's making to its end: a text (the app's output) and a process whose
// stacks it prints and which a report that stops the test ends (0: none).
// The text is asked on any thread, the watchdog's too, so it must be safe to
// call there; the object's end waits for a report under way, so what the
// text reads outlives every call.
class ReportSource {
public:
    ReportSource(QString title, std::function<QByteArray()> text);
    ~ReportSource();
    ReportSource(const ReportSource&) = delete;
    ReportSource& operator=(const ReportSource&) = delete;

    void setPid(qint64 pid);

private:
    int m_id;
};

// Every thread's stack of `pid` through gdb, bounded by `bound` and by the
// time left before ctest's kill.
QByteArray threadStacks(qint64 pid, std::chrono::seconds bound = std::chrono::seconds(60));

// Prints `heading`, the registered texts, and the stacks of the registered
// processes and of this one: what a failed test that started the app says.
void printTestReport(const QByteArray& heading);
// The same under a heading that names the failed test, once per failed test
// function and row; nothing while the current test has not failed.
void printFailureReport();

} // namespace velmo::test

// Fails the test unless `condition` comes within `timeoutMs` (never past the
// deadline), naming the step.
#define VELMO_VERIFY_STEP(name, condition, timeoutMs)                                                       \
    QVERIFY2(::velmo::test::waitForStep(name, [&]() -> bool { return bool(condition); }, timeoutMs),        \
             ::velmo::test::stepFailure().constData())

// Waits as a step named by its own condition, then checks it as QCOMPARE,
// QVERIFY or QVERIFY2 do (a difference shows both values): the waits of a
// test that starts the app, where Qt's QTRY_* would wait past the deadline
// and a stall there would name no step.
#define VELMO_TRY_COMPARE_STEP(actual, expected, timeoutMs)                                                   \
    do {                                                                                                     \
        if (!::velmo::test::waitForStep(QStringLiteral(#actual " == " #expected),                            \
                [&]() -> bool { return (actual) == (expected); }, timeoutMs))                                \
            qWarning("%s", ::velmo::test::stepFailure().constData());                                        \
        QCOMPARE(actual, expected);                                                                          \
    } while (false)

#define VELMO_TRY_VERIFY_STEP(condition, timeoutMs)                                                           \
    VELMO_VERIFY_STEP(QStringLiteral(#condition), condition, timeoutMs)

#define VELMO_TRY_VERIFY2_STEP(condition, message, timeoutMs)                                                 \
    do {                                                                                                     \
        if (!::velmo::test::waitForStep(QStringLiteral(#condition), [&]() -> bool { return bool(condition); }, \
                timeoutMs))                                                                                  \
            qWarning("%s", ::velmo::test::stepFailure().constData());                                        \
        QVERIFY2(condition, message);                                                                        \
    } while (false)
