#pragma once
// The memory service as the environment sees it; a project's template layer is
// keyed by the project's full path.
#include "app/environment/MemoryServiceLink.h"

#include <memory>

namespace velmo {

class MemoryService;
class ModelContext;

class MemoryServiceAdapter : public MemoryServiceLink {
public:
    explicit MemoryServiceAdapter(ModelContext& context);
    ~MemoryServiceAdapter() override;

    MemoryService& service() { return *m_service; }
    std::optional<QString> bootstrap() override;
    Result<TemplateCounts, QString> bootstrapWithTemplate(const QString& name, const QString& folder) override;

private:
    std::unique_ptr<MemoryService> m_service;
};

} // namespace velmo
