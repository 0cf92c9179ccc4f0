#include "app/PanelViews.h"

#include "chat/ChatMessageListModel.h"
#include "chat/ChatViewModel.h"
#include "shell/PanelWindowService.h"
#include "core/Log.h"
#include "shell/QmlPanelWindow.h"
#include "shell/SetupGate.h"
#include "ui/controls/RemoteImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlComponent>

namespace velmo {

namespace {
const QUrl kChatContent(QStringLiteral("qrc:/qt/qml/Velmo/Shell/ChatPanelPlaceholder.qml"));
const QUrl kProjectContent(QStringLiteral("qrc:/qt/qml/Velmo/Shell/RightProjectPanel.qml"));
const QUrl kRootWindow(QStringLiteral("qrc:/qt/qml/Velmo/Shell/RootWindow.qml"));
} // namespace

PanelViews::PanelViews()
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installIconProvider(&m_engine);
    installRemoteImageProvider(&m_engine);
}

PanelViews::~PanelViews() = default;

void PanelViews::setChat(ChatViewModel* chat)
{
    m_chat = chat;
    m_messages = std::make_unique<ChatMessageListModel>(chat);
}

std::unique_ptr<PanelWindowService> PanelViews::makePanelService()
{
    auto service = std::make_unique<PanelWindowService>();
    service->windowFactory().setMaker(PanelType::chat, [this](const PanelWindowRequest& request) {
        const QVariantMap properties{{QStringLiteral("chat"), QVariant::fromValue<QObject*>(m_chat)},
            {QStringLiteral("messages"), QVariant::fromValue<QObject*>(m_messages.get())}};
        return std::make_unique<QmlPanelWindow>(m_engine, request.kind, request.service, kChatContent, properties,
            request.frame);
    });
    service->windowFactory().setMaker(PanelType::project, [this](const PanelWindowRequest& request) {
        const QVariantMap properties{{QStringLiteral("environment"), QVariant::fromValue(request.environment)}};
        return std::make_unique<QmlPanelWindow>(m_engine, request.kind, request.service, kProjectContent, properties,
            request.frame);
    });
    return service;
}

QWindow* PanelViews::makeRootWindow(SetupGate* gate)
{
    QQmlComponent component(&m_engine, kRootWindow);
    QObject* made = component.createWithInitialProperties({{QStringLiteral("gate"), QVariant::fromValue<QObject*>(gate)}});
    auto* window = qobject_cast<QWindow*>(made);
    if (!window) {
        logError(app) << QStringLiteral("rootView: could not make the window: ") + component.errorString();
        delete made;
    }
    return window;
}

} // namespace velmo
