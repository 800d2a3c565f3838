// The real desktop: Qt's boxes and dialogs, QDesktopServices, QClipboard and QSoundEffect. A
// privileged run opens documents and addresses only as the user it runs for (platform/UserLaunch.h).
#pragma once

#include "ui/common/Desktop.h"

#include <memory>
#include <string>

class QSoundEffect;

namespace velkor::ui {

class QtDesktop final : public Desktop {
public:
    // opener: the program a privileged run opens documents and addresses with (xdg-open from the
    // system's folders when empty).
    explicit QtDesktop(std::string opener = {});
    ~QtDesktop() override;

    BoxResult ShowBox(QWidget* parent, const BoxRequest& request) override;
    QString InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                     const QString& defaultText) override;
    std::optional<QColor> PickColor(QWidget* parent, const QColor& initial) override;
    FileDialogResult OpenFile(QWidget* parent, const FileDialogRequest& request) override;
    FileDialogResult SaveFile(QWidget* parent, const FileDialogRequest& request) override;
    OpenResult OpenUrl(const QUrl& url) override;
    void SetClipboardText(const QString& text) override;
    QString ClipboardText() override;
    void PlaySound(const QString& file) override;

private:
    std::string opener_;
    std::unique_ptr<QSoundEffect> sound_;  // one effect, so a new sound replaces the last
};

}  // namespace velkor::ui
