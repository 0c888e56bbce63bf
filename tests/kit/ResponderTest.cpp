// The responder chain: from the focused widget up its parents, the window's content
// controller, its window controller, then the application's delegate; the first that
// answers handles the action.
#include "kit/Application.h"
#include "kit/Responder.h"
#include "kit/Storyboard.h"
#include "kit/ViewController.h"
#include "kit/Window.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Every link answers its own selector and "shared"; each records who handled what.
QStringList handled;

bool answer(const char* who, std::string_view own, std::string_view selector) {
    if (selector != own && selector != "shared")
        return false;
    handled << QStringLiteral("%1:%2").arg(who, QString::fromUtf8(selector.data(), qsizetype(selector.size())));
    return true;
}

struct Field : QLineEdit, kit::Responder {
    using QLineEdit::QLineEdit;
    bool tryToPerform(std::string_view s, QObject*) override { return answer("field", "field", s); }
};

struct Panel : QWidget, kit::Responder {
    bool tryToPerform(std::string_view s, QObject*) override { return answer("panel", "panel", s); }
};

struct Content : kit::ViewController {
    QPointer<Field> field;
    QWidget* loadView() override {
        auto* panel = new Panel;
        field = new Field(panel);
        return panel;
    }
    bool tryToPerform(std::string_view s, QObject*) override { return answer("content", "content", s); }
};

struct Controller : kit::WindowController {
    bool tryToPerform(std::string_view s, QObject*) override { return answer("controller", "controller", s); }
};

struct Delegate : kit::ApplicationDelegate {
    bool tryToPerform(std::string_view s, QObject*) override { return answer("delegate", "delegate", s); }
};

}  // namespace

TEST(ResponderTest, TheFirstLinkThatAnswersHandlesTheAction) {
    Delegate delegate;
    kit::Application::shared().setDelegate(&delegate);
    kit::Storyboard::named("Chain").addScene(
        "S", [] { return std::make_shared<Controller>(); }, [] { return std::make_unique<Content>(); });
    const auto controller = kit::Storyboard::named("Chain").instantiateControllerWithIdentifier("S");
    ASSERT_TRUE(controller);
    Field* field = static_cast<Content*>(controller->contentViewController())->field;
    QWidget lonely;

    struct Case {
        const char* selector;
        QWidget* from;
        bool answered;
        const char* by;
    };
    const Case cases[] = {
        {"shared", field, true, "field:shared"},
        {"panel", field, true, "panel:panel"},
        {"content", field, true, "content:content"},
        {"controller", field, true, "controller:controller"},
        {"delegate", field, true, "delegate:delegate"},
        {"nobody", field, false, ""},
        // A window without controllers passes straight on to the application.
        {"content", &lonely, false, ""},
        {"shared", &lonely, true, "delegate:shared"},
    };
    for (const Case& c : cases) {
        handled.clear();
        EXPECT_EQ(kit::sendAction(c.selector, nullptr, c.from), c.answered) << c.selector;
        EXPECT_EQ(handled.join(','), c.by) << c.selector;
    }

    // From a window the chain starts at the widget that has its focus.
    field->setFocus();
    ASSERT_EQ(controller->window()->focusWidget(), field);
    handled.clear();
    EXPECT_TRUE(kit::sendAction("shared", nullptr, controller->window()));
    EXPECT_EQ(handled.join(','), "field:shared");
    kit::Application::shared().setDelegate(nullptr);
    delete controller->window();
}
