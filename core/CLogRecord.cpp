/*
 * Builds log records stamped with wall-clock time and formats them as one message line or as a
 * labelled block.
 */
#include "core/CLogRecord.h"

#include <chrono>
#include <ctime>

std::string LogLevelText(int level)
{
    static const char *const kTexts[] = {"ALL",  "FINEST",  "FINER",  "FINE", "CONFIG",
                                         "INFO", "WARNING", "SEVERE", "OFF"};
    // The level indexes the table directly, so the table must stay in LogLevel order: 5 gives
    // "INFO".
    if (level >= LOG_ALL && level <= LOG_OFF)
        return kTexts[level];
    return std::to_string(level);
}

CLogRecord::CLogRecord(int level, const std::string &loggerName, const std::string &message,
                       const std::string &sourceFile, int sourceLine)
    : level(level), loggerName(loggerName), message(message), sourceFile(sourceFile), sourceLine(sourceLine)
{
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Splits milliseconds since 1970: 12345 gives 12 seconds and 345 ms.
    seconds = now / 1000;
    milliseconds = static_cast<uint16_t>(now % 1000);
}

void CLogRecord::Format(std::string *out, bool verbose) const
{
    if (!verbose) {
        *out += message;
        *out += '\n';
        return;
    }
    const time_t t = static_cast<time_t>(seconds);
    struct tm local
    {};
    localtime_r(&t, &local);
    char stamp[64] = {};
    // The stamp ends with a dot and the milliseconds follow without padding, so 7 ms prints as
    // ".7".
    strftime(stamp, sizeof stamp, "%d/%m/%Y %H:%M:%S.", &local);
    *out += "Logger name: " + loggerName + "\nLevel: " + LogLevelText(level) + "\nTime: " + stamp
        + std::to_string(milliseconds) + "\nSequence: " + std::to_string(sequence) + "\nSource file: " + sourceFile
        + "\nSource line: " + std::to_string(sourceLine) + "\nMessage: " + message + "\n\n";
}
