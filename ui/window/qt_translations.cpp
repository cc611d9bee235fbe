#include "ui/window/qt_translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace vexlora::ui {
namespace {

struct Translation {
    const char* context;
    const char* source;
    const char* russian;
};

// What Qt's Russian catalogue leaves English in the file dialogs: the types of
// a folder and of a drive (the root, under "Компьютер"), which moved to a context
// of their own in Qt 6. Files are typed by the MIME database, in Russian.
constexpr Translation kGaps[] = {
    {"QAbstractFileIconProvider", "Drive", "Диск"},
    {"QAbstractFileIconProvider", "Folder", "Папка"},
};

class GapsCatalogue : public QTranslator {
  public:
    using QTranslator::QTranslator;

    [[nodiscard]] bool isEmpty() const override { return false; }
    [[nodiscard]] QString translate(const char* context, const char* source,
                                    const char* /*disambiguation*/, int /*n*/) const override {
        for (const Translation& gap : kGaps)
            if (std::strcmp(gap.context, context) == 0 && std::strcmp(gap.source, source) == 0)
                return QString::fromUtf8(gap.russian);
        return {};
    }
};

} // namespace

bool installQtTranslations(QCoreApplication& application) {
    // Russian whatever the user's locale: the program's own texts are Russian too.
    // The file types Qt takes from the MIME database follow the default locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto* translator = new QTranslator(&application);
    const bool found = translator->load(QStringLiteral("qtbase_ru"),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (found)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    // Asked first, it answers only what Qt's catalogue lacks.
    QCoreApplication::installTranslator(new GapsCatalogue(&application));
    return found;
}

} // namespace vexlora::ui
