#pragma once
// Reading and writing the game's own small files without trusting what is on the disk: a
// directory, a FIFO, a device or an unreadable file where a file should be is an error with
// the reason, never an exception or a hang. Everything written is owner-only.

#include <string>

enum class ReadResult { Ok, Missing, Failed };

// The whole of a regular file, at most maxBytes. Missing when nothing is at path; Failed
// with why for anything else that is not a readable regular file of that size.
ReadResult ReadRegularFile(const std::string& path, std::string& out, std::string& why,
                           size_t maxBytes = 64u << 20);

// Replaces path with data: a temporary file beside it (mode 0600), synced, then renamed over.
bool WriteFileReplacing(const std::string& path, const std::string& data, std::string& why);

// Appends one line to path, creating it 0600 and narrowing it to owner-only if it is wider.
bool AppendLine(const std::string& path, const std::string& line, std::string& why);

// Renames a damaged file aside (path.corrupt-YYYYMMDD-HHMMSS, numbered when taken). The new
// name, or empty when it could not be moved.
std::string SetAsideCorrupt(const std::string& path);
