// Owners of components: a window (form), a frame inside a window, or a data module. An owner
// keeps its components in the order of its layout under their component names, and names the
// class whose section of a language file holds its texts ("TfrmMain", "TDiscInfo" ...).
//
// A window class derives from Form<QMainWindow>, Form<QDialog> or Form<QWidget>, builds its
// controls in layout order and hands each to AddComponent with its name:
//
//     class TDiscInfo : public Form<QDialog> {
//         Q_OBJECT
//     public:
//         TDiscInfo(QWidget* parent) : Form("TDiscInfo", "DiscInfo", parent) {
//             lblDisc = AddComponent(new QLabel(this), "lblDisc");
//             ...
//         }
//     };
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace velkor {

enum class OwnerKind { Form, DataModule, Frame };

class ComponentOwner {
public:
    virtual ~ComponentOwner() = default;
    ComponentOwner(const ComponentOwner&) = delete;
    ComponentOwner& operator=(const ComponentOwner&) = delete;

    OwnerKind Kind() const { return kind_; }
    // The language-file section of this owner's texts.
    const QString& ClassName() const { return className_; }
    // The owner as a Qt object; its objectName is the owner's own name.
    QObject* Self() const { return self_; }

    // Names the component (its objectName) and appends it to the list; the caller keeps
    // ownership through Qt's parent. Returns the component for one-line construction.
    template <class T>
    T* AddComponent(T* component, const QString& name) {
        component->setObjectName(name);
        components_.emplace_back(component);
        return component;
    }
    // The components in the order they were added; deleted ones are left out.
    std::vector<QObject*> Components() const {
        std::vector<QObject*> list;
        for (const auto& c : components_)
            if (c) list.push_back(c.data());
        return list;
    }
    // The first component of that name, without regard to letter case; null when none.
    QObject* FindComponent(const QString& name) const {
        for (const auto& c : components_)
            if (c && c->objectName().compare(name, Qt::CaseInsensitive) == 0) return c.data();
        return nullptr;
    }

protected:
    ComponentOwner(QObject* self, QString className, OwnerKind kind)
        : self_(self), className_(std::move(className)), kind_(kind) {}

private:
    QObject* self_;
    QString className_;
    OwnerKind kind_;
    std::vector<QPointer<QObject>> components_;
};

// A window: Base is QWidget or one of its window classes.
template <class Base>
class Form : public Base, public ComponentOwner {
public:
    Form(const QString& className, const QString& name, QWidget* parent = nullptr)
        : Base(parent), ComponentOwner(this, className, OwnerKind::Form) {
        this->setObjectName(name);
    }
};

// A frame: a reusable part of a window with components of its own.
template <class Base = QWidget>
class Frame : public Base, public ComponentOwner {
public:
    Frame(const QString& className, const QString& name, QWidget* parent = nullptr)
        : Base(parent), ComponentOwner(this, className, OwnerKind::Frame) {
        this->setObjectName(name);
    }
};

// A holder of non-visual components.
class DataModule : public QObject, public ComponentOwner {
public:
    DataModule(const QString& className, const QString& name, QObject* parent = nullptr)
        : QObject(parent), ComponentOwner(this, className, OwnerKind::DataModule) {
        setObjectName(name);
    }
};

// The owner behind a Qt object, or null when it is none of the three.
inline ComponentOwner* AsComponentOwner(QObject* object) { return dynamic_cast<ComponentOwner*>(object); }
inline const ComponentOwner* AsComponentOwner(const QObject* object) {
    return dynamic_cast<const ComponentOwner*>(object);
}

}  // namespace velkor
