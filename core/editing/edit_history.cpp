#include "core/editing/edit_history.hpp"

namespace vexlora {
namespace {

[[nodiscard]] std::size_t weight(const Edit& edit) {
    return edit.removed.size() + edit.inserted.size();
}

} // namespace

bool EditHistory::continues(const Edit& edit) const {
    if (!open_ || done_ == 0 || steps_[done_ - 1].kind != edit.kind)
        return false;
    const Edit& last = steps_[done_ - 1];
    switch (edit.kind) {
    case EditKind::Typing:
        return edit.removed.empty() && edit.pos == last.pos + last.inserted.size();
    case EditKind::Backspace:
        return edit.inserted.empty() && last.inserted.empty() &&
               edit.pos + edit.removed.size() == last.pos;
    case EditKind::Delete:
        return edit.inserted.empty() && last.inserted.empty() && edit.pos == last.pos;
    case EditKind::Other:
        return false;
    }
    return false;
}

void EditHistory::reserveFor(const Edit& edit) {
    if (continues(edit)) {
        Edit& last = steps_[done_ - 1];
        if (edit.kind == EditKind::Typing)
            last.inserted.reserve(last.inserted.size() + edit.inserted.size());
        else
            last.removed.reserve(last.removed.size() + edit.removed.size());
    } else if (done_ == steps_.capacity()) {
        steps_.reserve(2 * done_ + 16);
    }
}

void EditHistory::record(Edit&& edit) {
    const bool joined = continues(edit);
    last_ = Recorded{edit.removed.size(), edit.inserted.size(), joined};
    for (std::size_t i = done_; i < steps_.size(); ++i)
        bytes_ -= weight(steps_[i]);
    steps_.resize(done_);
    bytes_ += weight(edit);
    if (!joined) {
        steps_.push_back(std::move(edit));
        ++done_;
    } else if (Edit& last = steps_[done_ - 1]; edit.kind == EditKind::Typing) {
        last.inserted += edit.inserted;
    } else if (edit.kind == EditKind::Backspace) {
        last.removed.insert(0, edit.removed);
        last.pos = edit.pos;
    } else {
        last.removed += edit.removed;
    }
    open_ = true;
    forgetOldSteps();
}

void EditHistory::forgetOldSteps() {
    std::size_t forgotten = 0;
    while (bytes_ > kMaxBytes && done_ - forgotten > 1)
        bytes_ -= weight(steps_[forgotten++]);
    steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(forgotten));
    done_ -= forgotten;
}

void EditHistory::clear() {
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
    open_ = false;
    last_.reset();
}

void EditHistory::undone() {
    --done_;
    open_ = false;
    last_.reset();
}

void EditHistory::redone() {
    ++done_;
    open_ = false;
    last_.reset();
}

std::optional<EditHistory::Record> EditHistory::lastRecord() const {
    if (!last_)
        return std::nullopt;
    const Edit& step = steps_[done_ - 1];
    const std::string_view removed = step.removed;
    const std::string_view inserted = step.inserted;
    if (!last_->joined)
        return Record{step.pos, removed, inserted};
    // A run of typing grows at its end, one of Backspace at its start, one of Delete
    // at its end, which stays where the run began.
    switch (step.kind) {
    case EditKind::Typing:
        return Record{step.pos + inserted.size() - last_->inserted,
                      {},
                      inserted.substr(inserted.size() - last_->inserted)};
    case EditKind::Backspace:
        return Record{step.pos, removed.substr(0, last_->removed), {}};
    case EditKind::Delete:
    case EditKind::Other:
        break;
    }
    return Record{step.pos, removed.substr(removed.size() - last_->removed), {}};
}

void EditHistory::forgetLastRecord() {
    if (!last_)
        return;
    Edit& step = steps_[done_ - 1];
    if (!last_->joined) {
        bytes_ -= weight(step);
        steps_.pop_back();
        --done_;
    } else if (step.kind == EditKind::Typing) {
        step.inserted.resize(step.inserted.size() - last_->inserted);
        bytes_ -= last_->inserted;
    } else if (step.kind == EditKind::Backspace) {
        step.removed.erase(0, last_->removed);
        step.pos += last_->removed;
        bytes_ -= last_->removed;
    } else {
        step.removed.resize(step.removed.size() - last_->removed);
        bytes_ -= last_->removed;
    }
    open_ = false;
    last_.reset();
}

} // namespace vexlora
