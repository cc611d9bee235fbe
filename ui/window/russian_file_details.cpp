/*
 * Rewrites the display text of a file model's size and date columns in a fixed Russian locale, and
 * leaves other roles and columns to the identity proxy.
 */
#include "ui/window/russian_file_details.hpp"

#include <QFileSystemModel>
#include <QLocale>

#include <array>

namespace vexlora::ui {
namespace {

// The columns of QFileSystemModel: name, size, type, date modified.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

QLocale russian() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}

// 1 байт, 2 байта, 5 байт, 21 байт, 22 байта...
const char* bytesWord(qint64 count) {
    const qint64 last = count % 10;
    const qint64 lastTwo = count % 100;
    // 12 to 14 are exceptions to the last-digit rule: 112 ends in 2, but its lastTwo is 12, so it
    // takes "байт".
    return last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? "байта" : "байт";
}

} // namespace

QString russianFileSize(qint64 bytes) {
    static constexpr std::array kUnits{"КБ", "МБ", "ГБ", "ТБ", "ПБ", "ЭБ"};
    if (bytes < 1024)
        return russian().toString(bytes) + u' ' + QString::fromUtf8(bytesWord(bytes));
    double amount = static_cast<double>(bytes);
    std::size_t unit = 0;
    // 5000000 bytes become 4882.8, then 4.77 with unit 1: "4,77 МБ". The bound on unit keeps the
    // index inside kUnits.
    for (amount /= 1024; amount >= 1024 && unit + 1 < kUnits.size(); amount /= 1024)
        ++unit;
    return russian().toString(amount, 'f', 2) + u' ' + QString::fromUtf8(kUnits[unit]);
}

QVariant RussianFileDetails::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // The cast is also null when another kind of model, or none, is the source.
    if (role != Qt::DisplayRole || files == nullptr || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    // The file model accepts only its own indexes, so the proxy's must be mapped first.
    const QModelIndex source = mapToSource(index);
    // Folders skip this and keep the source model's own text.
    if (index.column() == kSizeColumn && !files->isDir(source))
        return russianFileSize(files->size(source));
    if (index.column() == kDateColumn)
        return russian().toString(files->lastModified(source), QLocale::ShortFormat);
    return QIdentityProxyModel::data(index, role);
}

} // namespace vexlora::ui
