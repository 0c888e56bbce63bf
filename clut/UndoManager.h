#pragma once

#include <functional>
#include <vector>

// Records the inverse of every edit. Registrations between beginUndoGrouping and the
// matching endUndoGrouping (nested groups fold into the outermost) are undone together;
// a registration outside any group is a group of its own. The inverses run in reverse
// order, and whatever they register while undoing becomes the redo, and the other way
// round. A new edit drops the redo stack.
class UndoManager {
public:
    using Action = std::function<void()>;

    // Opens a group for its lifetime.
    class Grouping {
    public:
        explicit Grouping(UndoManager& manager) : manager_(manager) { manager_.beginUndoGrouping(); }
        ~Grouping() { manager_.endUndoGrouping(); }
        Grouping(const Grouping&) = delete;
        Grouping& operator=(const Grouping&) = delete;

    private:
        UndoManager& manager_;
    };

    void registerUndo(Action inverse);
    void beginUndoGrouping();
    void endUndoGrouping();

    // Both false while a group is open: nothing is replayed in the middle of a gesture.
    bool canUndo() const { return depth_ == 0 && !undoStack_.empty(); }
    bool canRedo() const { return depth_ == 0 && !redoStack_.empty(); }
    // Both do nothing while a group is open or when there is nothing to replay.
    void undo();
    void redo();
    void removeAllActions();

private:
    using Group = std::vector<Action>;
    enum class Replay { None, Undoing, Redoing };
    void replay(std::vector<Group>& from, std::vector<Group>& to, Replay mode);

    std::vector<Group> undoStack_;
    std::vector<Group> redoStack_;
    Group open_;
    int depth_ = 0;
    Replay replaying_ = Replay::None;
};
