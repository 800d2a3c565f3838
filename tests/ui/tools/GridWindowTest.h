// A tool-window test that runs a grid window's query and reads its rows, and can change or
// refuse the simulated drive's answers to one command.
#pragma once

#include "support/ToolWindowFixture.h"

#include <QTableWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velkor {

using GridRows = std::vector<std::pair<QString, QString>>;

template <class Window>
class GridWindowTest : public ToolWindowFixture {
protected:
    // Runs the query on a new window and returns its rows.
    GridRows Query() {
        window_ = std::make_unique<Window>();
        window_->SetDevice(device_.get());
        window_->cmdQueryClick();
        return Rows();
    }
    GridRows Rows() const {
        GridRows rows;
        for (int r = 0; r < window_->GetRows(); ++r)
            rows.emplace_back(window_->Grid()->item(r, 0)->text(), window_->Grid()->item(r, 1)->text());
        return rows;
    }
    static std::optional<QString> Value(const GridRows& rows, const QString& label) {
        for (const auto& [l, v] : rows)
            if (l == label) return v;
        return std::nullopt;
    }
    // Answers commands of opcode as before, then lets edit change the answer (or replace it).
    void Intercept(uint8_t opcode, std::function<std::optional<SimAnswer>(const ScsiRequest&, SimAnswer)> edit) {
        auto before = drive_->HandlerFor(opcode);
        drive_->Handle(opcode, [before, edit](SimDrive& d, const ScsiRequest& r) {
            const SimAnswer a = before ? before(d, r) : SimAnswer::Check(0x05, 0x20, 0x00);
            return edit(r, a).value_or(a);
        });
    }
    static SimAnswer Refused() { return SimAnswer::Check(0x05, 0x24, 0x00); }

    std::unique_ptr<Window> window_;
};

}  // namespace velkor
