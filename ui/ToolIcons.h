// Icons of the toolbar and the glyph buttons: the desktop theme's icon when it has one, else a
// small drawing of our own.
#pragma once

#include <QIcon>

namespace velkor::ui {

enum class ToolIcon { Start, Stop, Save, Split, Combine, Setup, Update, Run, Program };

QIcon MakeToolIcon(ToolIcon icon);

}  // namespace velkor::ui
