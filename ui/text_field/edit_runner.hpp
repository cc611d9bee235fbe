#pragma once
// Runs the user's edits of a text: an edit that changes the text reaches the view
// (and from there the program) once, one that needs more memory than there is
// leaves the text as it was and says so, and one that a one-line text refuses
// sounds the bell.

#include "ui/text_field/text_view.hpp"

#include <new>
#include <stdexcept>

namespace vexlora::ui {

class PrimarySelection;

class EditRunner {
  public:
    EditRunner(TextView& view, PrimarySelection& primary) : view_(view), primary_(primary) {}

    // Runs edit(text), which returns whether it changed the text; returns the same.
    template <typename Edit> bool run(Edit&& edit) {
        PaneText& text = view_.editable();
        const std::size_t lines = text.lineCount();
        bool changed = false;
        try {
            keepOffered();
            changed = edit(text);
        } catch (const std::bad_alloc&) {
            view_.editFailedForMemory();
            return false;
        } catch (const std::length_error&) {
            view_.editFailedForMemory();
            return false;
        }
        if (!changed) {
            refusedIfSo(text);
            return false;
        }
        view_.userEdited(lines);
        return true;
    }

  private:
    void keepOffered();
    static void refusedIfSo(const PaneText& text);

    TextView& view_;
    PrimarySelection& primary_;
};

} // namespace vexlora::ui
