#pragma once
// The options of a benchmark's command line: "--name N" or "--name text".

#include <QString>
#include <QStringList>
#include <algorithm>

namespace BenchArgs {

// The number after "--name" among the arguments, at least `least`; `fallback` when it is not given.
inline int Int(const QStringList &args, const char *name, int fallback, int least)
{
    const int at = args.indexOf(QLatin1String(name));
    return at > 0 && at + 1 < args.size() ? std::max(least, args.at(at + 1).toInt()) : fallback;
}

// The text after "--name"; empty when it is not given.
inline QString Text(const QStringList &args, const char *name)
{
    const int at = args.indexOf(QLatin1String(name));
    return at > 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

} // namespace BenchArgs
