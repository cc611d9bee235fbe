#pragma once
// Dialogs answered by the test: every message is recorded, every question
// takes the next prepared answer (an empty one when none is left).

#include "ui/window/dialogs.hpp"

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace vexlora::ui::test {

class ScriptedDialogs : public Dialogs {
  public:
    struct Message {
        QString title;
        QString text;
    };

    void showMessage(const QString& title, const QString& text) override {
        messages.push_back({title, text});
        // What the window shows behind a real message while the user reads it.
        if (whileShown)
            whileShown();
    }
    [[nodiscard]] std::string askSaveFileName() override { return next(saveNames); }
    [[nodiscard]] std::string askOpenFileName() override { return next(openNames); }
    [[nodiscard]] AnsiText askLineWidth() override {
        // What the window raises while a real prompt runs its own loop.
        if (whileAsking)
            whileAsking();
        return next(lineWidths);
    }

    std::vector<Message> messages;
    std::deque<std::string> saveNames;
    std::deque<std::string> openNames;
    std::deque<AnsiText> lineWidths;
    std::function<void()> whileAsking;
    std::function<void()> whileShown;

  private:
    static std::string next(std::deque<std::string>& answers) {
        if (answers.empty())
            return {};
        std::string answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

} // namespace vexlora::ui::test
