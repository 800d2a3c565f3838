// The real desktop: Qt's boxes and dialogs, QDesktopServices, QClipboard and QSoundEffect. A
// privileged run opens documents and addresses only as the user it runs for (platform/UserLaunch.h);
// a run for a desktop user lists and changes files in its dialogs, and reads the sound, with
// that user's rights alone (CallerFileIdentity, platform/PrivilegedRun.h).
#pragma once

#include "platform/UniqueFd.h"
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
    UniqueFd soundFile_;                   // the sound's file, open for as long as the effect may load it
    std::unique_ptr<QSoundEffect> sound_;  // one effect, so a new sound replaces the last
};

}  // namespace velkor::ui
