#pragma once
// The event sheet's private copy of one event: what its fields show, whether
// it may be saved, and the finished event. End before start is refused.
#include "calendar/CalendarEvent.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class CalendarEventEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the calendar view model")
public:
    enum Mode { Create, Edit, ReadOnly };
    Q_ENUM(Mode)

    Q_PROPERTY(int mode READ mode CONSTANT)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QDateTime start READ start WRITE setStart NOTIFY changed)
    Q_PROPERTY(QDateTime end READ end WRITE setEnd NOTIFY changed)
    Q_PROPERTY(QString topic READ topic WRITE setTopic NOTIFY changed)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    Q_PROPERTY(QString participantsText MEMBER m_participantsText NOTIFY changed)
    Q_PROPERTY(QString tagsText MEMBER m_tagsText NOTIFY changed)
    Q_PROPERTY(bool isProposed READ isProposed CONSTANT)
    Q_PROPERTY(bool isRoutine READ isRoutine CONSTANT)
    // A routine occurrence whose schedule is off; set before the sheet shows it.
    Q_PROPERTY(bool isUnscheduled READ isUnscheduled CONSTANT)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    Q_PROPERTY(QString endText READ endText NOTIFY changed)
    // Read-only rows of fields no input edits; empty when absent.
    Q_PROPERTY(QString department READ department CONSTANT)
    Q_PROPERTY(QString createdBy READ createdBy CONSTANT)

    CalendarEventEditor(const CalendarEvent& event, Mode mode, QObject* parent = nullptr);

    int mode() const { return m_mode; }
    QString heading() const;
    QString title() const { return m_event.title; }
    void setTitle(const QString& title);
    QDateTime start() const { return m_event.start; }
    void setStart(const QDateTime& start);
    QDateTime end() const { return m_event.end; }
    void setEnd(const QDateTime& end);
    // The date-time fields' picks: a wall-clock time on a day (a DST gap takes the next time).
    // The day as numbers (month 1 to 12) and a wall-clock time; an impossible one changes nothing.
    Q_INVOKABLE void setStartAt(int year, int month, int day, int hour, int minute);
    Q_INVOKABLE void setEndAt(int year, int month, int day, int hour, int minute);
    QString topic() const { return m_event.topic.value_or(QString()); }
    void setTopic(const QString& topic);
    QString notes() const { return m_event.notes.value_or(QString()); }
    void setNotes(const QString& notes);
    bool isProposed() const { return m_event.status == CalendarEventStatus::proposed; }
    bool isRoutine() const { return m_event.source == CalendarEventSource::routine; }
    bool isUnscheduled() const { return m_unscheduled; }
    void setUnscheduled(bool unscheduled) { m_unscheduled = unscheduled; }
    bool canSave() const { return validationMessage().isEmpty(); }
    QString validationMessage() const;
    QString timeText() const;
    // The start and end as their date fields show them.
    QString startText() const;
    QString endText() const;
    QString department() const { return m_event.department.value_or(QString()); }
    QString createdBy() const { return m_event.sourceAgent.value_or(QString()); }

    const CalendarEvent& original() const { return m_original; }
    // The copy with the comma lists, duration and update stamp applied.
    CalendarEvent finished(const QDateTime& now) const;

    static QStringList splitCommaList(const QString& text);

signals:
    void changed();

private:
    CalendarEvent m_original;
    CalendarEvent m_event;
    Mode m_mode;
    QString m_participantsText;
    QString m_tagsText;
    bool m_unscheduled = false;
};

} // namespace velmo
