// The responder chain's logic without widgets: the order in which its links are asked, the
// first answer winning, and "undo:"/"redo:" answered by the first link that owns a history.
#include "kit/core/Responder.h"
#include "kit/core/UndoHistory.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A history whose undo and redo availability each case sets, and which logs "history:undo" or
// "history:redo" into the chain's shared log.
struct History : kit::UndoHistory {
    bool undoable = false, redoable = false;
    std::vector<std::string>* log = nullptr;
    std::string name;
    bool canUndo() const override { return undoable; }
    bool canRedo() const override { return redoable; }
    void undo() override { log->push_back(name + ":undo"); }
    void redo() override { log->push_back(name + ":redo"); }
};

// Answers the selectors it is given and records every question it is asked.
struct Link : kit::Responder {
    std::string name;
    // std::less<> lets contains take the string_view directly, without building a std::string.
    std::set<std::string, std::less<>> answers;
    std::vector<std::string>* log = nullptr;
    History* history = nullptr;
    // Logs "name?" for every question and "name:selector" only when it answers, so the joined log
    // shows both the order of asking and where it stopped.
    bool tryToPerform(std::string_view selector, QObject*) override {
        log->push_back(name + "?");
        if (!answers.contains(selector))
            return false;
        log->push_back(name + ":" + std::string(selector));
        return true;
    }
    // Null unless a case gives this link the chain's history.
    kit::UndoHistory* undoManager() const override { return history; }
};

struct Chain {
    std::vector<std::string> log;
    Link inner, outer, content, controller, application, delegate;
    History history;
    Chain() {
        const std::pair<Link*, const char*> names[] = {{&inner, "inner"}, {&outer, "outer"},
            {&content, "content"}, {&controller, "controller"}, {&application, "application"},
            {&delegate, "delegate"}};
        for (const auto& [link, name] : names) {
            link->name = name;
            link->log = &log;
        }
        history.log = &log;
        history.name = "history";
    }
    // The order in which the chain asks: the views innermost first, then the content controller,
    // window controller, application and delegate.
    kit::ResponderChain all() {
        return {{&inner, &outer}, &content, &controller, &application, &delegate};
    }
};

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

}  // namespace

TEST(ResponderChainTest, LinksAreAskedInTheChainsOrderUntilOneAnswers) {
    struct Case {
        const char* what;
        // A pointer to member picks which link of a fresh Chain answers, so one table covers every
        // position.
        Link Chain::*answering;  // null: nobody answers
        bool windowOnly;         // the chain stops at the window controller
        bool answered;
        const char* asked;
    };
    const Case cases[] = {
        {"the first responder", &Chain::inner, false, true, "inner?,inner:go"},
        {"a view further out", &Chain::outer, false, true, "inner?,outer?,outer:go"},
        {"the content controller", &Chain::content, false, true, "inner?,outer?,content?,content:go"},
        {"the window controller", &Chain::controller, false, true,
         "inner?,outer?,content?,controller?,controller:go"},
        {"the application", &Chain::application, false, true,
         "inner?,outer?,content?,controller?,application?,application:go"},
        {"the delegate last", &Chain::delegate, false, true,
         "inner?,outer?,content?,controller?,application?,delegate?,delegate:go"},
        {"nobody", nullptr, false, false, "inner?,outer?,content?,controller?,application?,delegate?"},
        {"a window's part never reaches the delegate", &Chain::delegate, true, false,
         "inner?,outer?,content?,controller?"},
    };
    for (const Case& c : cases) {
        // A new chain for each case, so its log starts empty.
        Chain chain;
        if (c.answering)
            (chain.*c.answering).answers = {"go"};
        kit::ResponderChain links = chain.all();
        // Clearing the application and delegate gives a window's part of the chain; the delegate
        // answers "go" but is never asked.
        if (c.windowOnly)
            links.application = links.applicationDelegate = nullptr;
        EXPECT_EQ(links.perform("go", nullptr), c.answered) << c.what;
        EXPECT_EQ(joined(chain.log), c.asked) << c.what;
    }
}

TEST(ResponderChainTest, AbsentLinksAreLeftOut) {
    Chain chain;
    // The empty view list and the null content and application are skipped, and links() keeps the
    // others in order.
    const kit::ResponderChain links{{}, nullptr, &chain.controller, nullptr, &chain.delegate};
    EXPECT_EQ(links.links(), (std::vector<kit::Responder*>{&chain.controller, &chain.delegate}));
    chain.delegate.answers = {"go"};
    EXPECT_TRUE(links.perform("go", nullptr));
    EXPECT_EQ(joined(chain.log), "controller?,delegate?,delegate:go");
}

TEST(ResponderChainTest, UndoAndRedoGoToTheFirstLinkThatOwnsAHistory) {
    struct Case {
        const char* selector;
        Link Chain::*owner;  // null: nobody owns one
        bool undoable, redoable;
        bool performed;
        std::optional<bool> can;
        const char* log;
    };
    // The owning link is asked first and declines, then its history acts, as in
    // "outer?,history:undo"; canPerform follows canUndo or canRedo, and is nullopt when no link
    // owns a history.
    const Case cases[] = {
        {"undo:", &Chain::outer, true, false, true, true, "inner?,outer?,history:undo"},
        {"redo:", &Chain::outer, true, false, true, false, "inner?,outer?,history:redo"},
        // The first owner decides, even with nothing to undo; links after it are not asked.
        {"undo:", &Chain::content, false, true, true, false, "inner?,outer?,content?,history:undo"},
        {"redo:", &Chain::delegate, false, true, true, true,
         "inner?,outer?,content?,controller?,application?,delegate?,history:redo"},
        {"undo:", nullptr, true, true, false, std::nullopt,
         "inner?,outer?,content?,controller?,application?,delegate?"},
    };
    for (const Case& c : cases) {
        Chain chain;
        chain.history.undoable = c.undoable;
        chain.history.redoable = c.redoable;
        if (c.owner)
            (chain.*c.owner).history = &chain.history;
        // canPerform adds nothing to the log, since the expected logs hold only the questions that
        // perform asks.
        EXPECT_EQ(chain.all().canPerform(c.selector), c.can) << c.selector;
        EXPECT_EQ(chain.all().perform(c.selector, nullptr), c.performed) << c.selector;
        EXPECT_EQ(joined(chain.log), c.log) << c.selector;
    }
}

namespace {

// A link that answers a selector of its own table, and says whether it can perform it now.
struct Tabled : kit::Responder {
    std::vector<std::string> performed;
    bool enabled = false;
    void open(QObject*) { performed.push_back("open"); }
    void close(QObject*) { performed.push_back("close"); }
    // A static table maps selectors to member functions; performAction finds the selector and
    // calls the matching member with the sender.
    static constexpr kit::Action<Tabled> kActions[] = {{"openAction:", &Tabled::open}, {"closeAction:", &Tabled::close}};
    bool tryToPerform(std::string_view selector, QObject* sender) override {
        return kit::performAction<Tabled>(*this, kActions, selector, sender);
    }
    // Only closeAction: reports whether it is enabled; any other selector gets the base answer.
    std::optional<bool> canPerform(std::string_view selector) const override {
        if (selector == "closeAction:")
            return enabled;
        return Responder::canPerform(selector);
    }
};

}  // namespace

TEST(ResponderChainTest, AnActionTableAnswersItsSelectorsAndAskingStopsAtTheFirstThatKnows) {
    Tabled first, second;
    second.enabled = true;
    const kit::ResponderChain links{{&first, &second}};
    // The first link answers both commands, so the second is never asked, as its empty record
    // shows.
    EXPECT_TRUE(links.perform("closeAction:", nullptr));
    EXPECT_TRUE(links.perform("openAction:", nullptr));
    EXPECT_FALSE(links.perform("saveAction:", nullptr));
    EXPECT_EQ(first.performed, (std::vector<std::string>{"close", "open"}));
    EXPECT_TRUE(second.performed.empty());
    // The first that knows the command decides whether the menu enables it.
    EXPECT_EQ(links.canPerform("closeAction:"), false);
    // Neither link overrides canPerform for openAction:, so the chain gives nullopt even though
    // both can perform it.
    EXPECT_EQ(links.canPerform("openAction:"), std::nullopt);
}
