#pragma once
// LogLine: the engine layer's one diagnostic line sink. Writes to stderr unless a test or the app
// installs its own sink. Main thread only.
#include <functional>
#include <string_view>

namespace ludo {

using LogSink = std::function<void(std::string_view line)>;

// Writes one line (no trailing newline needed).
void LogLine(std::string_view line);

// Replaces the sink; an empty sink restores stderr. Returns the previous sink.
LogSink SetLogSink(LogSink sink);

}  // namespace ludo
