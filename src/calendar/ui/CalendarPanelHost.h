#pragma once
// What the calendar panel shows: a view model made new for every showing (the
// previous one, with its watcher, is dropped) and the close request. The app
// sets how a fresh view model is pointed at the organization.
#include "calendar/ui/CalendarViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace velmo {

class CalendarPanelHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the calendar panel's maker")
    Q_PROPERTY(velmo::CalendarViewModel* viewModel READ viewModel NOTIFY viewModelChanged)
public:
    using Setup = std::function<void(CalendarViewModel&)>;

    explicit CalendarPanelHost(Setup setup = {}, QObject* parent = nullptr);
    ~CalendarPanelHost() override;

    CalendarViewModel* viewModel() const { return m_viewModel.get(); }
    // A fresh view model, set up for the active organization.
    Q_INVOKABLE void renew();
    Q_INVOKABLE void close() { emit closeRequested(); }

signals:
    void viewModelChanged();
    void closeRequested();

private:
    Setup m_setup;
    std::unique_ptr<CalendarViewModel> m_viewModel;
};

} // namespace velmo
