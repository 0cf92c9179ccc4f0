#pragma once
// The app's logging: lines read "[Tag] message", debug lines are off unless
// QT_LOGGING_RULES says otherwise, and lines go to standard error through the
// buffered writer, off the thread that logs them.

namespace velmo {

void configureAppLogging();

} // namespace velmo
