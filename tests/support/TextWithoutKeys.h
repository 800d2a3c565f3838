// Texts that reach a box without the keyboard, so past its validator: as a screen-reader script
// sets them over the accessibility bus (AT-SPI's SetTextContents and InsertText end in Qt's
// accessible editable text), or as code does with setText. And keys typed as a user types them.
#pragma once

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

namespace velkor::test {

enum class TextRoute { SetTextContents, InsertText, SetText };

inline const char* NameOf(TextRoute route) {
    switch (route) {
    case TextRoute::SetTextContents: return "accessible SetTextContents";
    case TextRoute::InsertText: return "accessible InsertText";
    case TextRoute::SetText: return "setText";
    }
    return "";
}

// The line edit that holds box's text: box itself, or a spin box's own.
inline QLineEdit* EditOf(QWidget* box) {
    if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit;
    return box->findChild<QLineEdit*>();
}

// The text box shows: a spin box shows a line break or another control character as a blank.
inline QString ShownText(QWidget* box) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box)) return spin->text();
    return EditOf(box)->text();
}

// Sets box's whole text to text by route (InsertText puts it in front of an emptied box).
inline void SetWithoutKeys(QWidget* box, const QString& text, TextRoute route) {
    if (route == TextRoute::SetText) {
        EditOf(box)->setText(text);
        return;
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(face && face->editableTextInterface() && face->textInterface()) << box->objectName().toStdString();
    QAccessibleEditableTextInterface* editable = face->editableTextInterface();
    if (route == TextRoute::SetTextContents) {
        editable->replaceText(0, face->textInterface()->characterCount(), text);
    } else {
        editable->deleteText(0, face->textInterface()->characterCount());
        editable->insertText(0, text);
    }
}

// Types text into box key by key over what it held, as a user does: Ctrl+A, Backspace, then
// one key a character (Return for a line break).
inline void TypeInto(QWidget* box, const QString& text) {
    const auto press = [box](int key, Qt::KeyboardModifiers modifiers, const QString& chars) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, chars);
        QApplication::sendEvent(box, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, chars);
        QApplication::sendEvent(box, &up);
    };
    press(Qt::Key_A, Qt::ControlModifier, QString());
    press(Qt::Key_Backspace, Qt::NoModifier, QString());
    for (const QChar c : text) {
        const int key = c == QLatin1Char('\n') ? int{Qt::Key_Return} : int{c.toUpper().unicode()};
        press(key, Qt::NoModifier, QString(c));
    }
}

}  // namespace velkor::test
