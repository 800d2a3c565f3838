// Texts that come from a drive or a disc, made fit to show.
#pragma once

#include <QString>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace velkor::ui {

// A text from a drive or a disc (media ids, makers, identification), wherever it is shown or
// reported: bytes as Windows-1252 characters, as the drive's maker meant them (0x80 reads "€",
// not an invisible control); control characters, NUL and the five bytes the code page leaves
// unassigned shown as blanks, so that nothing a drive sends can hide or cut the rest of a row or
// break a line.
QString DriveText(std::string_view bytes);

// The same of a fixed field that a NUL may end early (vendor, product, revision).
template <std::size_t N>
QString FieldText(const char (&field)[N]) {
    return DriveText(std::string_view(field, ::strnlen(field, N)));
}

}  // namespace velkor::ui
