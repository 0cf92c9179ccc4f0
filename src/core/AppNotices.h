#pragma once
// What the app could not do for the user, said on the screen (the chat panel
// shows it) also where no tray could carry a message: the agents' bridge that
// could not start or is busy, global shortcuts another program holds, the
// tool record that cannot be written. One text per topic, shown in the order
// the topics first spoke, until the topic is cleared or the user dismisses
// what shows; a topic whose text changes speaks again.
// Main thread only.
#include <QObject>
#include <QStringList>

#include <utility>
#include <vector>

namespace velmo {

class AppNotices : public QObject {
    Q_OBJECT
    // Every shown text, one a line; empty while nothing is to be said.
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    enum class Topic { bridgeStart, bridgeBusy, hotkeys, toolRecord };

    using QObject::QObject;

    // An empty text clears the topic.
    void set(Topic topic, const QString& text);
    QString text() const;
    QStringList shown() const;

public slots:
    // Hides what shows now; a later text shows again.
    void dismiss();

signals:
    void changed();

private:
    struct Notice {
        Topic topic;
        QString text;
        bool dismissed = false;
    };
    std::vector<Notice> m_notices;
};

} // namespace velmo
