#include "app/environment/ViewTypes.h"

#include "app/environment/AppEnvironment.h"
#include "chat/ChatMode.h"
#include "chat/ChatViewModel.h"
#include "core/PanelLayout.h"
#include "core/UserProfile.h"
#include "model/AIProvider.h"
#include "model/ChatEnums.h"
#include "organization/OrganizationEnums.h"
#include "organization/OrgWorkspace.h"
#include "organization/ThoughtLog.h"

#include <QCoro/QCoroQml>
#include <QCoro/QCoroQmlTask>
#include <QQmlEngine>

namespace velmo {
namespace {

const QString kEnumsOnly = QStringLiteral("holds enumerations only");
const QString kMadeByTheApp = QStringLiteral("made by the app, handed to views");

void registerEnums(const QMetaObject& enums, const char* uri, const char* name)
{
    qmlRegisterUncreatableMetaObject(enums, uri, 1, 0, name, kEnumsOnly);
}

} // namespace

void registerViewTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerEnums(AppearanceEnums::staticMetaObject, "Velmo.Core", "AppearanceEnums");
    registerEnums(AccountEnums::staticMetaObject, "Velmo.Core", "AccountEnums");
    registerEnums(AgentToolEnums::staticMetaObject, "Velmo.Model", "AgentToolEnums");
    registerEnums(MessageEnums::staticMetaObject, "Velmo.Model", "MessageEnums");
    registerEnums(OrganizationEnums::staticMetaObject, "Velmo.Organization", "OrganizationEnums");
    registerEnums(ExecutionEnums::staticMetaObject, "Velmo.Organization", "ExecutionEnums");
    registerEnums(ChatModeEnums::staticMetaObject, "Velmo.Chat", "ChatModeEnums");
    qmlRegisterUncreatableType<OrgWorkspace>("Velmo.Organization", 1, 0, "OrgWorkspace", kMadeByTheApp);
    qmlRegisterUncreatableType<ChatViewModel>("Velmo.Chat", 1, 0, "ChatViewModel", kMadeByTheApp);
    qmlRegisterUncreatableType<AppEnvironment>("Velmo.App", 1, 0, "AppEnvironment", kMadeByTheApp);
    QCoro::Qml::registerTypes();
}

} // namespace velmo
