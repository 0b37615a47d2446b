// The system date, as far as the information screen needs it.
#pragma once

#include <cstdint>
#include <optional>

namespace shell {

struct CalendarMonth {
    int16_t year;
    int8_t month;  // 1..12
};

// Local year and month from the computer's clock, or the fixed date set below.
CalendarMonth systemDate();

// Fixes the date systemDate() reports (tests); nullopt goes back to the clock.
void setFixedSystemDate(std::optional<CalendarMonth> date);

}  // namespace shell
