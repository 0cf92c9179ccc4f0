#pragma once
// Shows a file in the desktop's file manager: the file manager's ShowItems call
// over D-Bus, else the containing folder. The file itself is never opened.
#include <QString>

namespace velmo {

void revealInFileManager(const QString& path);

} // namespace velmo
