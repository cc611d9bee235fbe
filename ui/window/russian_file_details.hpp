#pragma once
// The file dialogs' sizes and dates as a Russian Windows shows them, whatever
// the locale: "7 байт", "4,88 КБ", "05.03.2024 14:07". Qt takes both from the
// system's locale, and keeps its units English even in a Russian one.

#include <QIdentityProxyModel>

namespace vexlora::ui {

class RussianFileDetails : public QIdentityProxyModel {
    Q_OBJECT
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
};

// A file's size in bytes up to 1023, in the largest binary unit it fills beyond.
[[nodiscard]] QString russianFileSize(qint64 bytes);

} // namespace vexlora::ui
