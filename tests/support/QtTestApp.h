// One QApplication for every widget test of a test program, under the offscreen platform.
// Include this header from exactly one source file of the program.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace velkor::test {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[10] = "velkor";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] inline const auto* const kQtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace velkor::test
