#pragma once
// Qt's own texts (file dialogs, context menus, message box buttons) in Russian,
// as the rest of the window is.

class QCoreApplication;

namespace vexlora::ui {

// Loads Qt's Russian translations into `application`; false when they are not
// installed, and Qt's texts stay English.
bool installQtTranslations(QCoreApplication& application);

} // namespace vexlora::ui
