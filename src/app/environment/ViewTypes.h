#pragma once
// The C++ types the views bind to, registered with QML before the first engine
// loads a view: the enumerations the views show (scoped, e.g.
// AppearanceEnums.PanelLayout.compact), the state objects views receive as
// required properties, and QCoro's task type that invokable coroutines return.
namespace velmo {

void registerViewTypes();

} // namespace velmo
