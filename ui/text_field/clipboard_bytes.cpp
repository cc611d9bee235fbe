/*
 * Offers a text's bytes to the clipboard in two forms, exact and as Unicode, and picks the better
 * form when pasting. The bytes come from a callback until hold() stores them, and from the store
 * afterwards.
 */
#include "ui/text_field/clipboard_bytes.hpp"

namespace vexlora::ui {
namespace {

const QString kAnsi = QString::fromLatin1(kAnsiMimeType);
const QString kText = QStringLiteral("text/plain");

} // namespace

void AnsiMimeData::hold() {
    if (!current_)
        return;
    // The callback is dropped only after the bytes are stored, so a throw here leaves the object
    // serving as before.
    held_ = current_();
    current_ = nullptr;
}

QStringList AnsiMimeData::formats() const {
    return {kAnsi, kText};
}

bool AnsiMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == kAnsi || mimeType == kText;
}

QVariant AnsiMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (!hasFormat(mimeType))
        return {};
    // The callback runs anew for each request; held bytes are only referred to, not copied.
    const AnsiText current = current_ ? current_() : AnsiText();
    const AnsiText& bytes = current_ ? current : held_;
    if (mimeType == kAnsi)
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QString text = toText_(bytes);
    return type.id() == QMetaType::QByteArray ? QVariant(text.toUtf8()) : QVariant(text);
}

std::optional<AnsiText> pastedBytes(const QMimeData* data, AnsiText (*fromText)(QStringView)) {
    if (data == nullptr)
        return std::nullopt;
    // The exact bytes go first, since a detour through Unicode might not give each byte back.
    if (data->hasFormat(kAnsi))
        return data->data(kAnsi).toStdString();
    if (data->hasText())
        return fromText(data->text());
    return std::nullopt;
}

} // namespace vexlora::ui
