/*
 * Masks registered secrets in each line, then keeps the line if asked and passes it to the sink.
 * Error goes through Info, so it is masked too.
 */
#include "platform/Log.h"

#include <cstdio>

Log::Log() : sink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }) {}

Log::Log(Sink s) : sink(std::move(s)) {}

void Log::Info(const std::string& line) {
    std::string masked = Mask(line);
    if (keepLines) {
        lines.push_back(masked);
    }
    if (sink) {
        sink(masked);
    }
}

void Log::Error(const std::string& line) { Info("error: " + line); }

void Log::AddSecret(const std::string& secret) {
    if (secret.size() >= 4) {  // shorter texts would mask ordinary words
        secrets.push_back(secret);
    }
}

std::string Log::Mask(const std::string& line) const {
    std::string out = line;
    for (const std::string& s : secrets) {
        // The search resumes after the inserted stars: with secret "abcd", "k=abcd;" becomes
        // "k=***;" and goes on from index 5.
        for (size_t at = out.find(s); at != std::string::npos; at = out.find(s, at + 3)) {
            out.replace(at, s.size(), "***");
        }
    }
    return out;
}
