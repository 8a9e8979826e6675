#pragma once
// The diagnostic log: plain informational lines. Secrets (tokens, sign-in codes) are
// registered with Forget-never semantics and masked in every line that would carry them.

#include <functional>
#include <string>
#include <vector>

class Log {
public:
    using Sink = std::function<void(const std::string&)>;

    Log();  // writes to stderr
    explicit Log(Sink sink);

    void Info(const std::string& line);
    void Error(const std::string& line);
    // Every later line has each occurrence of secret replaced by "***".
    void AddSecret(const std::string& secret);

    // Keeps the last lines in memory as well (tests and the runner read them).
    void SetKeepLines(bool keep) { keepLines = keep; }
    const std::vector<std::string>& Lines() const { return lines; }

private:
    std::string Mask(const std::string& line) const;

    Sink sink;
    std::vector<std::string> secrets;
    bool keepLines = false;
    std::vector<std::string> lines;
};
