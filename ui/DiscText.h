// Texts a disc supplies (media ids) as the window shows and reports them.
#pragma once

#include <QString>

#include <string>

namespace velkor::ui {

// The bytes as Latin-1 with every control character (a CR or LF from a disc included) made a
// blank, so the text always stays on one line of a panel or a report.
QString PrintableDiscText(const std::string& bytes);

}  // namespace velkor::ui
