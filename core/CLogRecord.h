#pragma once

#include <cstdint>
#include <string>

// Levels of the diagnostic file logger, lowest first.
enum LogLevel {
    LOG_ALL = 0,
    LOG_FINEST = 1,
    LOG_FINER = 2,
    LOG_FINE = 3,
    LOG_CONFIG = 4,
    LOG_INFO = 5,
    LOG_WARNING = 6,
    LOG_SEVERE = 7,
    LOG_OFF = 8
};

// "ALL" ... "OFF"; a value outside the table prints as its number.
std::string LogLevelText(int level);

// One diagnostic record: stamped with the time when it is built, numbered by the sink that
// publishes it.
class CLogRecord
{
public:
    CLogRecord(int level, const std::string &loggerName, const std::string &message, const std::string &sourceFile,
               int sourceLine);

    // Appends the record's text: all its fields when verbose, else the message and a line feed.
    void Format(std::string *out, bool verbose) const;

    int level;
    std::string loggerName;
    std::string message;
    std::string sourceFile;
    int64_t seconds; // since 1970
    uint16_t milliseconds;
    uint32_t sequence = 0;
    int sourceLine;
};
