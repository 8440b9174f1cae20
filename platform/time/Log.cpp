/*
 * Logging and swapping share one function-local sink, so a swap takes effect from the next line.
 */
#include "platform/time/Log.h"

#include <cstdio>

namespace ludo {

namespace {
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void LogLine(std::string_view line) {
    if (Sink()) {
        Sink()(line);
        return;
    }
    // The precision bounds the read, as a string_view need not be null-terminated.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

LogSink SetLogSink(LogSink sink) {
    LogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

}  // namespace ludo
