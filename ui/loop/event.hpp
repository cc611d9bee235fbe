#pragma once
// One event of the program's loop, as the window's signals deliver it.

#include "ui/loop/controls.hpp"

#include <QMetaType>

#include <string>
#include <vector>

namespace vexlora::ui {

// OutOfMemory: a pane could not take a user's edit for lack of memory.
enum class EventKind { Notification, Command, Timer, CloseRequest, FileDrop, OutOfMemory, Other };

// Only TextChange matters besides the control number; the numbers are those
// of the edit field notifications.
enum class NotificationType { FocusGained = 256, FocusLost = 512, TextChange = 768, Scroll = 1024 };

struct Event {
    explicit Event(EventKind eventKind = EventKind::Other) : kind(eventKind) {}

    EventKind kind;
    int control = kNoControl;
    NotificationType notification = NotificationType::TextChange;
    CommandId command = CommandId::Exit;
    std::vector<std::string> paths; // of a drop, in the platform's order

    [[nodiscard]] static Event notificationOf(int control, NotificationType type) {
        Event event{EventKind::Notification};
        event.control = control;
        event.notification = type;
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
