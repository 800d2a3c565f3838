/*
 * Small parsers for sysfs text: one trimmed line from a file, strict decimal numbers, numbers
 * after a prefix in names such as "sr10", and four-part SCSI address names. Each one returns
 * nullopt on bad input instead of throwing.
 */
#include "platform/linux/Sysfs.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace velkor {

std::optional<std::string> ReadSysfsLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    // An empty file fails getline, so it gives nullopt rather than "".
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

std::optional<int> ParseDecimal(const std::string& text) {
    // Nine digits reach at most 999999999, below the int maximum, so std::stoi can neither
    // overflow nor throw here.
    const bool digits = !text.empty() && text.size() <= 9 &&
                        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!digits) return std::nullopt;
    return std::stoi(text);
}

std::optional<int> NumberAfter(const std::string& name, const std::string& prefix) {
    // A name shorter than the prefix fails the compare. The bare prefix "sr" leaves "", which
    // ParseDecimal rejects.
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return ParseDecimal(name.substr(prefix.size()));
}

std::optional<ScsiAddress> ParseScsiAddress(const std::string& name) {
    int parts[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three parts end at a colon and the last at the end of the name. "6:0:0" fails
        // for lack of a third colon, and "6:0:0:0:1" fails because "0:1" is not a number.
        const std::size_t end = i < 3 ? name.find(':', start) : name.size();
        if (end == std::string::npos) return std::nullopt;
        const std::optional<int> number = ParseDecimal(name.substr(start, end - start));
        if (!number) return std::nullopt;
        parts[i] = *number;
        start = end + 1;
    }
    return ScsiAddress{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace velkor
