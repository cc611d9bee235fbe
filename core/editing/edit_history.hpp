#pragma once
// The user's own edits of a pane, for undo and redo.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlora {

// How an edit came about: runs of typing, of Backspace and of Delete each undo as one step.
enum class EditKind { Typing, Backspace, Delete, Other };

struct Edit {
    std::size_t pos = 0;
    std::string removed;
    std::string inserted;
    // Where the caret and the selection's anchor stood before the edit.
    std::size_t caretBefore = 0;
    std::size_t anchorBefore = 0;
    EditKind kind = EditKind::Other;
};

class EditHistory {
  public:
    // The bytes the history keeps at most; older steps are forgotten beyond it,
    // the newest is always kept.
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    // Takes the memory record(edit) will need, so that recording cannot fail
    // after the text has changed. Throws std::bad_alloc and changes nothing.
    void reserveFor(const Edit& edit);
    // Records an edit, joined to the previous step when it continues its run.
    // Never fails after reserveFor(edit).
    void record(Edit&& edit);
    // The next edit starts a step of its own (after the caret moved, an undo, a redo).
    void close() { open_ = false; }
    void clear();

    // What the last record brought, whether it made a step of its own or joined the
    // one before: at `pos`, `removed` went and `inserted` came. Nothing once the
    // history was undone, redone or cleared since.
    struct Record {
        std::size_t pos = 0;
        std::string_view removed;
        std::string_view inserted;
    };
    [[nodiscard]] std::optional<Record> lastRecord() const;
    // Forgets what the last record brought, as if it had not been made, once the
    // caller has put the text back; the next edit starts a step of its own.
    void forgetLastRecord();

    [[nodiscard]] bool canUndo() const { return done_ > 0; }
    [[nodiscard]] bool canRedo() const { return done_ < steps_.size(); }
    // The step an undo reverses; undone() once the caller has reversed it.
    [[nodiscard]] const Edit& toUndo() const { return steps_[done_ - 1]; }
    void undone();
    // The step a redo applies again; redone() once the caller has applied it.
    [[nodiscard]] const Edit& toRedo() const { return steps_[done_]; }
    void redone();

  private:
    [[nodiscard]] bool continues(const Edit& edit) const;
    void forgetOldSteps();

    // Steps before done_ can be undone, the rest redone.
    std::vector<Edit> steps_;
    std::size_t done_ = 0;
    std::size_t bytes_ = 0;
    bool open_ = false;
    // The bytes the last record removed and inserted, and whether it joined a step.
    struct Recorded {
        std::size_t removed = 0;
        std::size_t inserted = 0;
        bool joined = false;
    };
    std::optional<Recorded> last_;
};

} // namespace vexlora
