#include "ui/window/main_window.hpp"

#include "ui/window/fixed_size_hints.hpp"
#include "ui/window/menu_bar.hpp"
#include "ui/window/width_slider.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <utility>

// The icon lives in this static library, so its resource must be registered by hand.
static void registerIcons() {
    Q_INIT_RESOURCE(icons);
}

namespace vexlora::ui {
namespace {

constexpr char kControlNumber[] = "controlNumber";
constexpr int kClientWidth = 1000;
constexpr int kClientHeight = 640;
constexpr int kTimerPeriodMs = 500;
constexpr int kIconAtLatestMs = 500;

} // namespace

int controlNumberOf(const QObject* widget) {
    const QVariant number = widget->property(kControlNumber);
    return number.isValid() ? number.toInt() : kNoControl;
}

MainWindow::MainWindow() {
    setWindowTitle(QStringLiteral("Vexlora 1.3.2a"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFixedSize(kClientWidth, kClientHeight);
    offerNoResizing(*this);
    setAcceptDrops(true);

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(area);
    createPanes(area);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("CaretTimer"));
    connect(timer_, &QTimer::timeout, this, [this] { emit raised(Event{EventKind::Timer}); });
    timer_->start(kTimerPeriodMs);

    createSlider(area);
    createSubstitutionField(area);
    // The menu bar takes its height from the client area: the window keeps its size.
    QMenuBar* bar = createMenuBar(this);
    setMenuBar(bar);
    connect(bar, &QMenuBar::triggered, this, [this](QAction* action) {
        emit raised(Event::commandOf(static_cast<CommandId>(action->data().toInt())));
    });
    createCells(area);
}

void MainWindow::showCentred() {
    placeWindow();
    show();
    activateWindow();
    // A window that is never painted (mapped but hidden) gets its icon all the same.
    QTimer::singleShot(kIconAtLatestMs, this, &MainWindow::setIconOnce);
}

// The icon is drawn by the SVG icon plugin, whose loading would hold up the first
// frame: it is set once the window has shown its content, and the window manager
// takes it up then. Without the plugin the window has the platform's default icon.
void MainWindow::setIconOnce() {
    if (std::exchange(iconSet_, true))
        return;
    registerIcons();
    setWindowIcon(QIcon(QStringLiteral(":/icons/vexlora.svg")));
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (!iconSet_)
        QTimer::singleShot(0, this, &MainWindow::setIconOnce);
}

// A window manager adds its frame only after the window is mapped, and moves the
// window into it: the outer rectangle is centred again once the frame is known.
void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (frameCentred_ || windowHandle() == nullptr || windowHandle()->frameMargins().isNull())
        return;
    frameCentred_ = true;
    placeWindow();
}

void MainWindow::placeWindow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QSize available = screen->geometry().size();
    const QSize outer = frameGeometry().size();
    move((available.width() - std::min(outer.width(), available.width())) / 2,
         (available.height() - std::min(outer.height(), available.height())) / 2);
}

void MainWindow::number(QWidget* widget, int control, const QString& name) {
    widget->setObjectName(name);
    widget->setProperty(kControlNumber, control);
    widget->installEventFilter(this);
    if (control >= kCellCount)
        controls_.push_back(widget);
}

void MainWindow::notify(int control, NotificationType type) {
    emit raised(Event::notificationOf(control, type));
}

void MainWindow::createPanes(QWidget* area) {
    inputPane_ = new TextPane(area);
    inputPane_->setGeometry(0, 0, 500, 340);
    inputPane_->setAccessibleName(QStringLiteral("Исходный текст"));
    number(inputPane_, kInputPane, QStringLiteral("InputPane"));
    connect(inputPane_, &TextPane::edited, this, [this](const PaneText::Change& change) {
        emit raised(Event::inputEditOf({change.pos, change.removed, change.inserted,
                                        change.revisionBefore, change.revisionAfter}));
    });
    connect(inputPane_, &TextPane::outOfMemory, this,
            [this] { emit raised(Event{EventKind::OutOfMemory}); });

    outputPane_ = new TextPane(area);
    outputPane_->setGeometry(500, 0, 500, 340);
    outputPane_->setAccessibleName(QStringLiteral("Результат"));
    number(outputPane_, kOutputPane, QStringLiteral("OutputPane"));
    connect(outputPane_, &TextPane::edited, this,
            [this] { notify(kOutputPane, NotificationType::TextChange); });
    connect(outputPane_, &TextPane::outOfMemory, this,
            [this] { emit raised(Event{EventKind::OutOfMemory}); });
}

void MainWindow::createSlider(QWidget* area) {
    slider_ = new WidthSlider(area);
    slider_->setGeometry(500, 350, 500, 20);
    slider_->setRange(0, 80);
    slider_->setValue(0);
    // Tick marks at both ends only, as a plain trackbar draws them.
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(80);
    slider_->setAccessibleName(QStringLiteral("Ширина строки"));
    number(slider_, kWidthSlider, QStringLiteral("WidthSlider"));
    // One notification per change of the value. An action that leaves the value as
    // it was (Left at 0) counts all the same, as every action of the slider does: its
    // position is already the new one when it is reported, its value not yet.
    connect(slider_, &QSlider::valueChanged, this,
            [this](int value) { emit raised(Event::widthOf(value)); });
    connect(slider_, &QSlider::actionTriggered, this, [this] {
        if (slider_->sliderPosition() == slider_->value())
            emit raised(Event::widthOf(slider_->value()));
    });
}

void MainWindow::createSubstitutionField(QWidget* area) {
    substitutionField_ = new LineField(area);
    substitutionField_->setGeometry(10, 590, 950, 20);
    substitutionField_->setBytes("podst");
    substitutionField_->setToolTip(QStringLiteral("Подстановка"));
    substitutionField_->setAccessibleName(QStringLiteral("Подстановка"));
    number(substitutionField_, kSubstitutionField, QStringLiteral("SubstitutionField"));
    connect(substitutionField_, &LineField::edited, this,
            [this] { notify(kSubstitutionField, NotificationType::TextChange); });
    connect(substitutionField_, &LineField::outOfMemory, this,
            [this] { emit raised(Event{EventKind::OutOfMemory}); });
}

void MainWindow::createCells(QWidget* area) {
    // The one editor carries the number of the cell it is on.
    cells_ = new CellGrid(area, [this](int code, LineField* editor) {
        number(editor, code, QStringLiteral("cell%1").arg(code));
    });
    connect(cells_, &CellGrid::cellEdited, this, [this](int code, const AnsiText& bytes) {
        emit raised(Event::cellEditOf(code, bytes));
    });
    connect(cells_->editor(), &LineField::outOfMemory, this,
            [this] { emit raised(Event{EventKind::OutOfMemory}); });
}

void MainWindow::setCellAfterItsEdit(int code, AnsiText bytes) {
    if (cells_->editedCell() == code)
        cells_->editor()->setBytes(std::move(bytes));
}

void MainWindow::stopTimer() {
    timer_->stop();
}

int MainWindow::sliderPosition() const {
    return slider_->sliderPosition();
}

void MainWindow::setSliderPosition(int position) {
    const QSignalBlocker blocker(slider_);
    slider_->setValue(position);
}

void MainWindow::setWindowTitleWidth(int width) {
    setWindowTitle(QStringLiteral("Vexlora 1.3, w:") + QString::number(width));
}

void MainWindow::highlightCell(int code) {
    cells_->highlight(code);
}

int MainWindow::focusedControl() const {
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || focused->window() != this)
        return kNoControl;
    return controlNumberOf(focused);
}

std::vector<int> MainWindow::controlsInOrder() const {
    std::vector<int> order;
    order.reserve(controls_.size() + kCellCount);
    for (const QWidget* widget : controls_)
        order.push_back(controlNumberOf(widget));
    for (int code = 0; code < kCellCount; ++code)
        order.push_back(code);
    return order;
}

QWidget* MainWindow::control(int number) const {
    if (number >= 0 && number < kCellCount)
        return cells_->editorAt(number);
    for (QWidget* widget : controls_)
        if (controlNumberOf(widget) == number)
            return widget;
    return nullptr;
}

namespace {

// The same four requests reach a pane and a single-line field.
template <typename Field> void edit(Field* field, CommandId request) {
    switch (request) {
    case CommandId::Cut:
        field->cut();
        break;
    case CommandId::Copy:
        field->copy();
        break;
    case CommandId::Paste:
        field->paste();
        break;
    case CommandId::SelectAll:
        field->selectAll();
        break;
    default:
        break;
    }
}

} // namespace

void MainWindow::sendEditRequest(int number, CommandId request) {
    QWidget* target = control(number);
    if (auto* pane = qobject_cast<TextPane*>(target))
        edit(pane, request);
    else if (auto* field = qobject_cast<LineField*>(target))
        edit(field, request);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut)
        return QMainWindow::eventFilter(watched, event);
    // A menu or a popup takes the keyboard for a while but does not move the
    // focus: the field keeps it, so nothing is raised. The slider reports only
    // what it does to its value, never its focus.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const int control = controlNumberOf(watched);
    if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason &&
        control != kWidthSlider)
        notify(control, type == QEvent::FocusIn ? NotificationType::FocusGained
                                                : NotificationType::FocusLost);
    return QMainWindow::eventFilter(watched, event);
}

// The close box, Alt+F4 and the system menu only ask; the loop decides.
void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit raised(Event{EventKind::CloseRequest});
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    if (paths.empty())
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit raised(Event::dropOf(std::move(paths)));
}

} // namespace vexlora::ui
