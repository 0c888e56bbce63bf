#pragma once

#include "kit/core/Responder.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kit {

// Controls one view: makes it on first use (loadView) and wires it (viewDidLoad). The view
// belongs to whatever widget it is placed in; a view never placed goes with its controller.
// The window whose content it is tells it when it is about to show and when it hides.
class ViewController : public QObject, public Responder {
    Q_OBJECT

public:
    ~ViewController() override;

    QWidget* view();

    virtual void viewWillAppear() {}
    virtual void viewWillDisappear() {}
    virtual void viewDidDisappear() {}

    bool tryToPerform(std::string_view, QObject*) override { return false; }

protected:
    virtual QWidget* loadView() = 0;
    virtual void viewDidLoad() {}

private:
    QPointer<QWidget> view_;
};

}  // namespace kit
