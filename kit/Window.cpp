/*
 * A main window that reports its opening and closing to the application and hosts a content
 * controller's view as its central widget. Because it deletes itself on close, closeEvent first
 * lets the window controller react, and the destructor then reports the close.
 */
#include "kit/Window.h"

#include "kit/Application.h"
#include "kit/ViewController.h"
#include "kit/WindowController.h"

#include <QCloseEvent>

namespace kit {

Window::Window(std::shared_ptr<WindowController> controller) : controller_(std::move(controller)) {
    setAttribute(Qt::WA_DeleteOnClose);
    Application::shared().windowDidOpen(*this);
}

Window::~Window() { Application::shared().windowDidClose(*this); }

void Window::setContentViewController(std::unique_ptr<ViewController> content) {
    content_ = std::move(content);
    // A null controller sets no central widget.
    if (content_)
        setCentralWidget(content_->view());
}

void Window::setBackgroundColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    // Without auto-fill the palette's window color would not be painted behind the content.
    setAutoFillBackground(true);
}

void Window::closeEvent(QCloseEvent* event) {
    if (controller_)
        controller_->windowWillClose();
    QMainWindow::closeEvent(event);
}

}  // namespace kit
