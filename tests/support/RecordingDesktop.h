// A desktop for widget tests: records every box, dialog, opened address, clipboard text and
// sound, and answers boxes, input boxes and dialogs from queues the test fills (an empty
// queue gives the box's default button, the input box's default text, a cancelled dialog).
#pragma once

#include "ui/common/Desktop.h"

#include <deque>
#include <vector>

namespace velkor::test {

class RecordingDesktop final : public ui::Desktop {
public:
    struct Box {
        QWidget* Parent;
        ui::BoxRequest Request;
    };

    std::vector<Box> Boxes;
    std::deque<ui::BoxResult> BoxAnswers;
    std::vector<QString> InputPrompts;
    std::deque<QString> InputAnswers;
    std::deque<std::optional<QColor>> ColorAnswers;
    std::vector<ui::FileDialogRequest> FileRequests;
    std::deque<ui::FileDialogResult> FileAnswers;
    std::vector<QUrl> OpenedUrls;
    ui::OpenResult OpenUrlResult = ui::OpenResult::Opened;
    QString Clipboard;
    std::vector<QString> Sounds;

    ui::BoxResult ShowBox(QWidget* parent, const ui::BoxRequest& request) override {
        Boxes.push_back({parent, request});
        if (BoxAnswers.empty()) return request.Default;
        const ui::BoxResult r = BoxAnswers.front();
        BoxAnswers.pop_front();
        return r;
    }
    QString InputBox(QWidget*, const QString&, const QString& prompt,
                     const QString& defaultText) override {
        InputPrompts.push_back(prompt);
        if (InputAnswers.empty()) return defaultText;
        QString r = InputAnswers.front();
        InputAnswers.pop_front();
        return r;
    }
    std::optional<QColor> PickColor(QWidget*, const QColor&) override {
        if (ColorAnswers.empty()) return std::nullopt;
        auto r = ColorAnswers.front();
        ColorAnswers.pop_front();
        return r;
    }
    ui::FileDialogResult OpenFile(QWidget*, const ui::FileDialogRequest& request) override {
        return NextFile(request);
    }
    ui::FileDialogResult SaveFile(QWidget*, const ui::FileDialogRequest& request) override {
        return NextFile(request);
    }
    ui::OpenResult OpenUrl(const QUrl& url) override {
        OpenedUrls.push_back(url);
        return OpenUrlResult;
    }
    void SetClipboardText(const QString& text) override { Clipboard = text; }
    QString ClipboardText() override { return Clipboard; }
    void PlaySound(const QString& file) override { Sounds.push_back(file); }

    // The texts of the boxes shown so far, for compact assertions.
    std::vector<QString> BoxTexts() const {
        std::vector<QString> texts;
        for (const auto& b : Boxes) texts.push_back(b.Request.Text);
        return texts;
    }

private:
    ui::FileDialogResult NextFile(const ui::FileDialogRequest& request) {
        FileRequests.push_back(request);
        if (FileAnswers.empty()) return {};
        ui::FileDialogResult r = FileAnswers.front();
        FileAnswers.pop_front();
        return r;
    }
};

}  // namespace velkor::test
