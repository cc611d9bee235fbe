#pragma once
// One event of the program's loop, as the window's signals deliver it. An edit
// carries what it changed, so that the loop follows it without reading back
// from the control what it was just told.

#include "ui/loop/controls.hpp"

#include "core/ansi/ansi.hpp"

#include <QMetaType>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vexlora::ui {

// OutOfMemory: a pane could not take a user's edit for lack of memory.
enum class EventKind {
    Notification,
    InputEdit,
    CellEdit,
    WidthChange,
    Command,
    Timer,
    CloseRequest,
    FileDrop,
    OutOfMemory,
    Other
};

// The numbers are those of the edit field notifications. Edits of the input pane,
// the cells and the slider come as events of their own kinds.
enum class NotificationType { FocusGained = 256, FocusLost = 512, TextChange = 768, Scroll = 1024 };

// What a user's edit of a pane changed: at `pos`, `removed` bytes went and
// `inserted` bytes came, taking the text from revision `before` to `after`.
struct TextEdit {
    std::size_t pos = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
    std::uint64_t before = 0;
    std::uint64_t after = 0;
};

struct Event {
    explicit Event(EventKind eventKind = EventKind::Other) : kind(eventKind) {}

    EventKind kind;
    int control = kNoControl;
    NotificationType notification = NotificationType::TextChange;
    CommandId command = CommandId::Exit;
    std::vector<std::string> paths; // of a drop, in the platform's order
    TextEdit edit;                  // of the input pane
    AnsiText bytes;                 // a cell's new text
    int width = 0;                  // the slider's new position

    [[nodiscard]] static Event notificationOf(int control, NotificationType type) {
        Event event{EventKind::Notification};
        event.control = control;
        event.notification = type;
        return event;
    }
    [[nodiscard]] static Event inputEditOf(const TextEdit& edit) {
        Event event{EventKind::InputEdit};
        event.control = kInputPane;
        event.edit = edit;
        return event;
    }
    [[nodiscard]] static Event cellEditOf(int code, AnsiText bytes) {
        Event event{EventKind::CellEdit};
        event.control = code;
        event.bytes = std::move(bytes);
        return event;
    }
    [[nodiscard]] static Event widthOf(int width) {
        Event event{EventKind::WidthChange};
        event.control = kWidthSlider;
        event.width = width;
        return event;
    }
    [[nodiscard]] static Event commandOf(CommandId id) {
        Event event{EventKind::Command};
        event.command = id;
        return event;
    }
    [[nodiscard]] static Event dropOf(std::vector<std::string> paths) {
        Event event{EventKind::FileDrop};
        event.paths = std::move(paths);
        return event;
    }
};

} // namespace vexlora::ui

Q_DECLARE_METATYPE(vexlora::ui::Event)
