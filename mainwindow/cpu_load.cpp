/*
 * Measures the process's share of all processors between two calls and formats the status line.
 * The first successful call of get_cpu_load only stores a baseline; later ones compare against it
 * and replace it.
 */
#include "mainwindow/cpu_load.h"

#include <array>
#include <cmath>

CpuLoadMeter::CpuLoadMeter()
    : CpuLoadMeter(Clock{platform_process_times, platform_wall_clock, platform_processor_count})
{
}

CpuLoadMeter::CpuLoadMeter(const Clock &clock) : clock_(clock) {}

double CpuLoadMeter::get_cpu_load()
{
    if (!started_) {
        ProcessTimes first{};
        if (!clock_.process_times(first))
            return 0.0;
        started_ = true;
        processors_ = clock_.processor_count();
        wall_ = clock_.wall_clock();
        times_ = first;
        return 0.0;
    }
    const int64_t now = clock_.wall_clock();
    ProcessTimes times{};
    // The baseline stays untouched here, so the next good call covers the whole time since the
    // last good one.
    if (!clock_.process_times(times) || now <= wall_)
        return 0.0;
    // Process times and wall clock must use the same unit. With 200 units used in 1000 on 4
    // processors the load is 200 / 1000 / 4 * 100 = 5 percent.
    const double used = static_cast<double>((times.kernel - times_.kernel) + (times.user - times_.user));
    const double load = used / static_cast<double>(now - wall_) / processors_ * 100.0;
    wall_ = now;
    times_ = times;
    return load;
}

QString status_line_text(std::time_t utc_seconds, double temperature, double load)
{
    static const std::array<const char *, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const std::array<const char *, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    gmtime_r(&utc_seconds, &t);
    const QString time = QString::asprintf("%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[t.tm_wday], months[t.tm_mon],
                                           t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 1900 + t.tm_year);
    // A NaN temperature means there is no reading and is shown as dashes.
    const QString celsius = std::isnan(temperature) ? QStringLiteral("--.--") : QString::asprintf("%4.2f", temperature);
    return QString::asprintf("%s : Temp %sC CPU: %5.1f%%", qUtf8Printable(time), qUtf8Printable(celsius), load);
}
