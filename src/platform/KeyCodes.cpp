#include "platform/KeyCodes.h"

#include <array>

namespace velmo::KeyCodes {
namespace {

constexpr std::array<Key, 69> kKeys{{
    {0, "A", 0x61}, {1, "S", 0x73}, {2, "D", 0x64}, {3, "F", 0x66}, {4, "H", 0x68}, {5, "G", 0x67},
    {6, "Z", 0x7a}, {7, "X", 0x78}, {8, "C", 0x63}, {9, "V", 0x76}, {10, "\u00a7", 0xa7}, {11, "B", 0x62},
    {12, "Q", 0x71}, {13, "W", 0x77}, {14, "E", 0x65}, {15, "R", 0x72}, {16, "Y", 0x79}, {17, "T", 0x74},
    {18, "1", 0x31}, {19, "2", 0x32}, {20, "3", 0x33}, {21, "4", 0x34}, {22, "6", 0x36}, {23, "5", 0x35},
    {24, "=", 0x3d}, {25, "9", 0x39}, {26, "7", 0x37}, {27, "-", 0x2d}, {28, "8", 0x38}, {29, "0", 0x30},
    {30, "]", 0x5d}, {31, "O", 0x6f}, {32, "U", 0x75}, {33, "[", 0x5b}, {34, "I", 0x69}, {35, "P", 0x70},
    {36, "Return", 0xff0d}, {37, "L", 0x6c}, {38, "J", 0x6a}, {39, "'", 0x27}, {40, "K", 0x6b},
    {41, ";", 0x3b}, {42, "\\", 0x5c}, {43, ",", 0x2c}, {44, "/", 0x2f}, {45, "N", 0x6e}, {46, "M", 0x6d},
    {47, ".", 0x2e}, {48, "Tab", 0xff09}, {49, "Space", 0x20}, {50, "`", 0x60}, {51, "Backspace", 0xff08},
    {53, "Escape", 0xff1b}, {96, "F5", 0xffc2}, {97, "F6", 0xffc3}, {98, "F7", 0xffc4}, {99, "F3", 0xffc0},
    {100, "F8", 0xffc5}, {101, "F9", 0xffc6}, {103, "F11", 0xffc8}, {109, "F10", 0xffc7}, {111, "F12", 0xffc9},
    {118, "F4", 0xffc1}, {120, "F2", 0xffbf}, {122, "F1", 0xffbe}, {123, "Left", 0xff51}, {124, "Right", 0xff53},
    {125, "Down", 0xff54}, {126, "Up", 0xff52},
}};

} // namespace

std::optional<Key> find(uint16_t keyCode)
{
    for (const Key& key : kKeys) {
        if (key.keyCode == keyCode)
            return key;
    }
    return std::nullopt;
}

std::optional<Key> findByKeysym(uint32_t keysym)
{
    for (const Key& key : kKeys) {
        if (key.keysym == keysym)
            return key;
    }
    return std::nullopt;
}

QString name(uint16_t keyCode)
{
    if (const auto key = find(keyCode))
        return QString::fromUtf8(key->name);
    return QStringLiteral("Key") + QString::number(keyCode);
}

} // namespace velmo::KeyCodes
