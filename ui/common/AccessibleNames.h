// Names for assistive technology: what a screen reader says for each control.
#pragma once

class QWidget;

namespace velkor::ui {

// Gives every control under root (buttons, edits, spin boxes, combo boxes) that has no caption
// of its own and no accessible name its hint as name. A control with a caption is named by it.
void NameControlsByHint(QWidget& root);

}  // namespace velkor::ui
