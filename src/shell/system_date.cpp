/*
 * Answers with the stored date while one is set, otherwise with the clock's local time.
 */
#include "shell/system_date.h"

#include <ctime>

namespace shell {

namespace {

std::optional<CalendarMonth> fixedDate;

}  // namespace

CalendarMonth systemDate() {
    if (fixedDate) {
        return *fixedDate;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm counts years from 1900 and months from 0: 95 and 11 give 1995 and 12.
    return CalendarMonth{static_cast<int16_t>(local.tm_year + 1900),
                         static_cast<int8_t>(local.tm_mon + 1)};
}

void setFixedSystemDate(std::optional<CalendarMonth> date) {
    fixedDate = date;
}

}  // namespace shell
