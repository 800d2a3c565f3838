// The one reader of a string setting by its full key (the language file setting).
#pragma once

#include <string>

namespace velkor {

// The text of the string value valueName under key (leading and trailing backslashes do not
// matter), up to its first NUL. The key is never created. A missing key or value, or a value
// stored as a number, gives an empty text.
std::string RegReadString(const std::string& key, const std::string& valueName);

}  // namespace velkor
