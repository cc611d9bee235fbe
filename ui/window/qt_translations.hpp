#pragma once
// Qt's own texts (file dialogs, context menus, message box buttons) in Russian,
// as the rest of the window is.

class QCoreApplication;

namespace vexlora::ui {

// Loads Qt's Russian translations into `application`, with the few texts they
// leave English, and makes Russian the locale Qt's texts follow. False when Qt's
// translations are not installed, and most of its texts stay English.
bool installQtTranslations(QCoreApplication& application);

} // namespace vexlora::ui
