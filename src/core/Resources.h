#pragma once
// Files shipped beside the executable (templates, cli-versions.json, the MCP
// server script, web pages): "<executable folder>/resources/<relative path>".
#include <QString>

namespace velmo {

// The resources folder: $VELMO_RESOURCE_DIR when set, else "<executable folder>/resources".
QString resourcesFolder();
// Absolute path of one resource file or folder.
QString resourcePath(const QString& relativePath);

} // namespace velmo
