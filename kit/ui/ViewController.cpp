/*
 * Makes the view once, on first access; deletes it only if no widget is its parent.
 */
#include "kit/ui/ViewController.h"

namespace kit {

ViewController::~ViewController() {
    if (view_ && !view_->parent())
        delete view_;
}

QWidget* ViewController::view() {
    if (!view_) {
        view_ = loadView();
        viewDidLoad();
    }
    return view_;
}

}  // namespace kit
