// Published properties of components by the names language files use. Names are found without
// regard to letter case. Beside Qt's own meta-object properties, the language names map as:
// - "Caption" (string): a window's title, the tab text of a tab-widget page, a label's,
//   button's, check box's, radio button's or menu action's text, a group box's or menu's title.
//   A line edit, a frame and a data module have none.
// - "Items" (string list): the lines of a combo box or list widget.
// - "Tabs" (string list): the tabs of a tab bar (a tab widget has no "Tabs"; its pages carry a
//   "Caption" each).
// - "Font" (font): any widget's font; the character set, which Qt fonts lack, is kept beside it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace velkor {

// True when the component has a property of that name, of any type.
bool IsHasProperty(const QObject* component, QStringView name);

// A string property's text; nullopt when the component has no string property of that name.
std::optional<QString> GetStrProp(const QObject* component, QStringView name);
// False when the component has no such writable string property.
bool SetStrProp(QObject* component, QStringView name, const QString& text);

// A string-list property's lines; nullopt when the property holds no string list.
std::optional<QStringList> GetStrsProp(const QObject* component, QStringView name);
// Replaces one line in place; the list keeps its length. False when there is no such line.
bool SetStrsPropLine(QObject* component, QStringView name, int index, const QString& text);

// The character set of a widget's font, 0 to 255 (1, the default set, until one is given).
int FontCharset(const QWidget* widget);
void SetFontCharset(QWidget* widget, int charset);

}  // namespace velkor
