#pragma once
// The stored key codes are the classic virtual key codes (layout positions:
// 0 = A, 48 = Tab); this table names them and maps them to X11 keysyms.
#include <QString>
#include <cstdint>
#include <optional>

namespace velmo::KeyCodes {

struct Key {
    uint16_t keyCode;
    const char* name;  // label shown to the user
    uint32_t keysym;   // X11 keysym
};

std::optional<Key> find(uint16_t keyCode);
std::optional<Key> findByKeysym(uint32_t keysym);
// The key's label, "Key<code>" for keys without one.
QString name(uint16_t keyCode);

} // namespace velmo::KeyCodes
