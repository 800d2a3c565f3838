// A recording desktop that also runs a test's hook each time a box or a file dialog is shown,
// before it is answered: the hook stands for what the user does meanwhile (a second click on the
// button, swapping the disc) or what a timer does, since a modal window lets the window's events run.
#pragma once

#include <functional>

#include "support/RecordingDesktop.h"

namespace velkor::test {

class HookedDesktop final : public ui::Desktop {
public:
    explicit HookedDesktop(RecordingDesktop& recorder) : recorder_(recorder) {}

    std::function<void(const ui::BoxRequest&)> OnBox;
    std::function<void()> OnFileDialog;

    ui::BoxResult ShowBox(QWidget* parent, const ui::BoxRequest& request) override {
        if (OnBox) OnBox(request);
        return recorder_.ShowBox(parent, request);
    }
    QString InputBox(QWidget* p, const QString& c, const QString& prompt, const QString& d) override {
        return recorder_.InputBox(p, c, prompt, d);
    }
    std::optional<QColor> PickColor(QWidget* p, const QColor& c) override { return recorder_.PickColor(p, c); }
    ui::FileDialogResult OpenFile(QWidget* p, const ui::FileDialogRequest& r) override {
        if (OnFileDialog) OnFileDialog();
        return recorder_.OpenFile(p, r);
    }
    ui::FileDialogResult SaveFile(QWidget* p, const ui::FileDialogRequest& r) override {
        if (OnFileDialog) OnFileDialog();
        return recorder_.SaveFile(p, r);
    }
    ui::OpenResult OpenUrl(const QUrl& url) override { return recorder_.OpenUrl(url); }
    void SetClipboardText(const QString& text) override { recorder_.SetClipboardText(text); }
    QString ClipboardText() override { return recorder_.ClipboardText(); }
    void PlaySound(const QString& file) override { recorder_.PlaySound(file); }

private:
    RecordingDesktop& recorder_;
};

}  // namespace velkor::test
