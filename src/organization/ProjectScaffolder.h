#pragma once
// Gives a project its organization: copies a template folder into
// "<project>/.velmo/organization" without overwriting anything, ignores ".velmo"
// for version control and leaves the marker ".velmo/config.json". Template files
// are project-supplied: symbolic links are never followed, nothing is written
// outside the project folder and file sizes are capped.
#include <QString>
#include <optional>

namespace velmo {

enum class ScaffoldError {
    cannotCreateFolder, cannotWriteFile, cannotListTemplate, cannotCopyItem, outsideProject, fileTooLarge
};
QString describe(ScaffoldError error);

class ProjectScaffolder {
public:
    static constexpr qint64 kMaxTemplateFileBytes = 10 * 1024 * 1024;

    // Fails with the first error; whatever was made before stays, so a rerun completes it.
    static std::optional<ScaffoldError> scaffoldProject(const QString& templateFolder, const QString& projectFolder,
                                                        const QString& templateId);
    // Merges the source folder into the destination folder, level by level.
    static std::optional<ScaffoldError> copyMissingItems(const QString& source, const QString& destination);
    // "velmo-org" ("velmo-org-minimal" for "minimal") in the project path, else among the app's templates.
    static std::optional<QString> templateSourceURL(const QString& projectPath, const QString& templateId);
};

} // namespace velmo
