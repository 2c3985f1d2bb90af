/*
 * Keeps the server's idea of now: either the system clock or one moment fixed by fixNow, which
 * every other function reads through nowSeconds. today, nowText and nowHHMM format that moment in
 * local time. minutesOf turns a date text and a time text into a minute count by pure calendar
 * arithmetic, with no time zone applied. nowMinutes feeds it today's local date and time, so its
 * result sits on the same wall-clock scale as any date and time given to minutesOf.
 */
#include "Clock.h"

#include <chrono>
#include <ctime>
#include <optional>

namespace {
// Set once at start, before any thread serves.
std::optional<long long> &fixedNow()
{
    // Function-local static, built on first call; only fixNow writes it.
    static std::optional<long long> fixed;
    return fixed;
}
} // namespace

bool Clock::fixNow(const std::string &localTime)
{
    // Length 19 picks the form with seconds; any other length is tried in the minutes form, so a
    // 16-character text parses with "%Y-%m-%dT%H:%M".
    const char *format = localTime.size() == 19 ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%dT%H:%M";
    std::tm tm{};
    const char *end = strptime(localTime.c_str(), format, &tm);
    // A parse failure or any text left after the format rejects the input.
    if (!end || *end)
        return false;
    // -1 lets mktime decide whether daylight saving is in force at that moment.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime moves an impossible date (02-30) on to a real one: written back it is not what was asked.
    char back[24];
    // The 24-byte buffer holds the 19 characters of the longer form plus its terminator.
    if (t == std::time_t(-1) || !std::strftime(back, sizeof back, format, &tm) || localTime != back)
        return false;
    fixedNow() = t;
    return true;
}

long long Clock::nowSeconds()
{
    if (fixedNow())
        return *fixedNow();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string Clock::today(int offsetDays)
{
    // Offsets are whole days of 86400 seconds from the fixed or real now, so today(-1) formats the
    // moment 24 hours earlier.
    std::time_t t = std::time_t(nowSeconds()) + std::time_t(offsetDays) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string Clock::nowText()
{
    std::time_t t = std::time_t(nowSeconds());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string Clock::nowHHMM()
{
    std::time_t t = std::time_t(nowSeconds());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[8];
    std::strftime(buf, sizeof buf, "%H:%M", &tm);
    return buf;
}

long long Clock::minutesOf(const std::string &date, const std::string &time)
{
    int y = 0, m = 0, d = 0, hh = 0, mm = 0;
    // Unparseable input gives 0, the count of the epoch itself.
    if (std::sscanf(date.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || std::sscanf(time.c_str(), "%d:%d", &hh, &mm) != 2)
        return 0;
    // Counting years from March puts any leap day at the end of the year, so day-of-year needs no
    // leap test.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked check for 1970-01-01 00:00: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, days
    // 584388 + 135080 - 719468 = 0, so the result is 0.
    const long long days = era * 146097 + doe - 719468;
    return days * 1440 + hh * 60 + mm;
}

long long Clock::nowMinutes() { return minutesOf(today(), nowHHMM()); }
