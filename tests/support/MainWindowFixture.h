// The main window for widget tests, over a simulated machine: a recording desktop answers the
// window's boxes and dialogs, the machine's drives are simulated (AddDrive before MakeWindow,
// or use the "dvdwriter" drive with a blank DVD+R that the default fixture puts in), the
// settings live in a file of the test's own (registry_), and the window, built with its whole
// start road, is shown offscreen so its pages have their real sizes.
//
//     class MyTest : public MainWindowTest {};
//     TEST_F(MyTest, Something) {
//         MakeWindow();
//         window_->cmdCombineClick();
//         ...
//     }
#pragma once

#include "support/QtWait.h"
#include "support/RecordingDesktop.h"
#include "support/ScopedRegistry.h"
#include "sim/SimDrive.h"
#include "sim/SimMachine.h"
#include "sim/models/Profiles.h"
#include "ui/main/PageReporter.h"
#include "ui/main/TfrmMain.h"
#include "ui/common/QtMessagePump.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string_view>

namespace velkor::test {

// One QApplication for the whole test program (the one already made, if any).
inline QApplication& TestApplication() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "velkor-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// An engine's write to a label the page does not show fails the test that made it.
inline void FailOnLabelMiss(std::string_view name) { ADD_FAILURE() << "no label for " << name; }

class MainWindowTest : public ::testing::Test {
protected:
    // The message pump as the program installs it: long main-thread work (status texts, waits
    // for the drive) runs the clicks and ticks that arrive meanwhile.
    MainWindowTest() : guard_(desktop_) {
        TestApplication();
        ui::InstallQtMessagePump();
        ui::PageReporter::SetMissHandler(&FailOnLabelMiss);
    }
    ~MainWindowTest() override { window_.reset(); }

    // A drive at /dev/srN (N = drives added so far) with a disc, by profile names.
    std::shared_ptr<SimDrive> AddDrive(const char* driveProfile, const char* discProfile) {
        const std::string root = "/dev/sr" + std::to_string(drives_);
        auto drive = machine_.AddDrive(root, ScsiAddress{drives_, 0, 0, 0}, *DriveProfile(driveProfile),
                                       *DiscProfile(discProfile));
        ++drives_;
        return drive;
    }

    // Builds and shows the window (adding the default drive when the test added none and
    // defaultDrive is set). A start without drives leaves the window hidden, as the program
    // then ends.
    ui::TfrmMain& MakeWindow(bool defaultDrive = true) {
        if (drives_ == 0 && defaultDrive) AddDrive("dvdwriter", "dvd+r-blank");
        window_ = std::make_unique<ui::TfrmMain>();
        // The report's folder starts as the current one: a test writes its reports here instead.
        window_->ReportFolder = reports_.path();
        if (!window_->Terminating()) window_->show();
        QApplication::processEvents();
        return *window_;
    }

    // Selects the drive added last, as a user picks it in the list (a test of several cases adds
    // a drive for each, and the window starts on the first).
    void UseNewestDrive() {
        ui::TfrmMain& w = *window_;
        // The window lists only so many drives: a test that added more would go on with another.
        ASSERT_LE(drives_, w.cboDrives->count()) << "more drives than the window lists";
        if (w.cboDrives->currentIndex() == drives_ - 1) return;
        w.cboDrives->setCurrentIndex(drives_ - 1);
        w.cboDrivesChange();
    }

    // Resizes the window so that pnlBG gets the given size.
    void SizeClientPanel(int width, int height) {
        ui::TfrmMain& w = *window_;
        const QSize extra = w.size() - w.pnlBG->size();
        w.resize(width + extra.width(), height + extra.height());
        QApplication::processEvents();
    }

    // No test runs and none can be stopped: Start is ready again.
    bool Idle() const {
        const ui::TfrmMain& w = *window_;
        return w.cmdStartTest->isEnabled() && !w.cmdStopTest->isEnabled() && !w.BlerThd && !w.AtipThd && !w.PerfThd;
    }
    bool WaitIdle() { return WaitUntil([this] { return Idle(); }, 60000); }

    // Starts a test and presses Stop while its worker is held inside the at-th command to drive
    // that matches (counted from the start), as a user would at that moment; then lets the drive
    // answer and waits for the test's end.
    void StopInside(SimDrive& drive, SimMatch match, int at, const std::function<void()>& start) {
        std::atomic<bool> inside{false};
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        drive.AddHook({match, at, [&inside, released] {
                           // The window's own commands (before the worker starts) are not held.
                           if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
                           inside = true;
                           released.wait();
                       }});
        start();
        const bool held = WaitUntil([&] { return inside.load(); });
        if (held) window_->cmdStopTestClick();
        release.set_value();
        ASSERT_TRUE(held) << "the test never sent that command: " << window_->SbarPanel0->text().toStdString();
        ASSERT_TRUE(WaitIdle());
    }

    ScopedRegistry registry_;
    QTemporaryDir reports_;
    SimMachine machine_;
    int drives_ = 0;
    RecordingDesktop desktop_;
    ui::ScopedDesktop guard_;
    std::unique_ptr<ui::TfrmMain> window_;
};

}  // namespace velkor::test
