#pragma once
// When the app's store cannot be opened (a file that is not a database, one it
// may not write) the app cannot run, but a user who started it from a menu
// would see nothing of a line on standard error: a window names the file and
// the reason and offers to quit. The file is left as it is, for the user to
// move or mend.
#include "persistence/StoreError.h"

#include <QString>

namespace velmo {

class StoreFailureWindow {
public:
    static QString title();
    // The window's words: the file and the store's reason.
    static QString message(const QString& path, const StoreFailure& failure);
    // Shows the window and runs the app until it is closed or the app is told
    // to quit; the app's exit status then is 1.
    static int run(const QString& path, const StoreFailure& failure);
};

} // namespace velmo
