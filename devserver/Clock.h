#pragma once
// The server's now: the machine's clock, or the moment given with --today, standing still.
#include <string>

struct Clock
{
    // "yyyy-MM-ddTHH:mm[:ss]" local time; false for a moment that does not exist. Set before serving.
    static bool fixNow(const std::string &localTime);
    static long long nowSeconds();
    static std::string today(int offsetDays = 0); // "yyyy-MM-dd", local time
    static std::string nowText();                 // "yyyy-MM-dd HH:mm:ss"
    static std::string nowHHMM();                 // "HH:mm"
    // Minutes since 1970-01-01 of "yyyy-MM-dd" and "HH:mm" (local wall time), and of now.
    static long long minutesOf(const std::string &date, const std::string &time);
    static long long nowMinutes();
};
