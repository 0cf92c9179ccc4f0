#pragma once
// The PulseAudio sources and the choice of the built-in microphone among them:
// monitors are skipped, an internal device is preferred and a Bluetooth one
// never taken. The choice opens a stream of our own; the default is left alone.
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velmo {

struct PulseSourceInfo {
    QString name;
    bool isMonitor = false;
    int channels = 0;
    QString formFactor; // device.form_factor: "internal", "headset", "webcam"...
    QString bus;        // device.bus: "pci", "usb", "bluetooth"...
};

std::optional<QString> chooseBuiltInSource(const std::vector<PulseSourceInfo>& sources);

// Asks the server (PULSE_SERVER or the default one); empty when it cannot be reached. Blocks: never on the GUI thread.
std::vector<PulseSourceInfo> listPulseSources();

using SourceLister = std::function<std::vector<PulseSourceInfo>()>;
inline constexpr std::chrono::milliseconds kSourceListLimit{2000};
// The built-in microphone, listed on a worker thread; none when the listing
// takes longer than `limit` (its late answer is dropped) or finds none.
QCoro::Task<std::optional<QString>> findBuiltInSource(SourceLister list = listPulseSources,
    std::chrono::milliseconds limit = kSourceListLimit);

} // namespace velmo
