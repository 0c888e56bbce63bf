#include "kit/ui/Window.h"

#include "kit/ui/Application.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/WindowController.h"

#include <QCloseEvent>
#include <QScreen>

namespace kit {

Window::Window(std::shared_ptr<WindowController> controller) : controller_(std::move(controller)) {
    setAttribute(Qt::WA_DeleteOnClose);
    Application::shared().windowDidOpen(*this);
}

Window::~Window() {
    // A window deleted while on screen (at termination) still lets its content know it goes.
    if (isVisible())
        hide();
    Application::shared().windowDidClose(*this);
}

void Window::setContentViewController(std::unique_ptr<ViewController> content) {
    content_ = std::move(content);
    if (content_)
        setCentralWidget(content_->view());
}

void Window::setBackgroundColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

void Window::center() {
    // A window never sized takes its preferred size when first shown: take it now, or it
    // would be centred at a size it does not keep.
    if (!isVisible() && !testAttribute(Qt::WA_Resized))
        adjustSize();
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}

void Window::setVisible(bool visible) {
    if (visible == isVisible() || !content_) {
        QMainWindow::setVisible(visible);
        return;
    }
    if (visible) {
        content_->viewWillAppear();
        QMainWindow::setVisible(true);
    } else {
        content_->viewWillDisappear();
        QMainWindow::setVisible(false);
        content_->viewDidDisappear();
    }
}

void Window::closeEvent(QCloseEvent* event) {
    if (controller_)
        controller_->windowWillClose();
    QMainWindow::closeEvent(event);
}

}  // namespace kit
