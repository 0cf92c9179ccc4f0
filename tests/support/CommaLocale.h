#pragma once
// Switches the process's LC_NUMERIC to German (a comma as the decimal point)
// while it lives, as Qt does at start for a user with that locale. scripts/setup
// generates the locale; `active()` is false where it is missing.
#include <clocale>
#include <string>

namespace velmo::test {

class CommaLocale {
public:
    CommaLocale()
    {
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
            m_previous = current;
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // The locale took and really writes "0,5".
    bool active() const { return m_active && std::localeconv()->decimal_point[0] == ','; }

private:
    std::string m_previous = "C";
    bool m_active = false;
};

} // namespace velmo::test
