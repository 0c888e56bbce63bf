#pragma once

#include <QMainWindow>

#include <memory>

namespace kit {

class ViewController;
class WindowController;

// A top-level window of the application: it carries the menu bar, keeps its controller and
// its content controller alive while it is open, and is deleted when it closes (which
// stops the frame clocks of its views and drops their observers). Each show and each hide
// (closing hides) is told to the content controller before and, for hiding, after.
class Window : public QMainWindow {
    Q_OBJECT

public:
    explicit Window(std::shared_ptr<WindowController> controller);
    ~Window() override;

    WindowController* windowController() const { return controller_.get(); }
    ViewController* contentViewController() const { return content_.get(); }
    // The controller's view becomes the window's content.
    void setContentViewController(std::unique_ptr<ViewController> content);
    void setBackgroundColor(const QColor& color);
    // Places the window in the middle of its screen's available area.
    void center();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<WindowController> controller_;
    // Declared last so that it goes first, while its view still lives.
    std::unique_ptr<ViewController> content_;
};

}  // namespace kit
