/*
 * Keeps undo and redo stacks of action groups; open_ gathers registrations while a group or a
 * replay is in progress.
 */
#include "clut/UndoManager.h"

#include <utility>

void UndoManager::registerUndo(Action inverse) {
    // During a replay registrations are bound for the other stack and must not clear the redo
    // stack.
    if (replaying_ != Replay::None) {
        open_.push_back(std::move(inverse));
        return;
    }
    redoStack_.clear();
    if (depth_ > 0)
        open_.push_back(std::move(inverse));
    else
        undoStack_.push_back(Group{std::move(inverse)});
}

void UndoManager::beginUndoGrouping() {
    ++depth_;
}

void UndoManager::endUndoGrouping() {
    if (depth_ == 0)
        return;
    // An unmatched end is ignored; a group that registered nothing adds no empty entry, and during
    // a replay open_ is left for replay to file.
    if (--depth_ == 0 && replaying_ == Replay::None && !open_.empty())
        undoStack_.push_back(std::exchange(open_, {}));
}

void UndoManager::undo() {
    replay(undoStack_, redoStack_, Replay::Undoing);
}

void UndoManager::redo() {
    replay(redoStack_, undoStack_, Replay::Redoing);
}

void UndoManager::removeAllActions() {
    undoStack_.clear();
    redoStack_.clear();
    open_.clear();
}

void UndoManager::replay(std::vector<Group>& from, std::vector<Group>& to, Replay mode) {
    if (depth_ > 0 || replaying_ != Replay::None || from.empty())
        return;
    // The group is taken off before running, so its inverses can register freely.
    const Group group = std::move(from.back());
    from.pop_back();
    replaying_ = mode;
    for (auto it = group.rbegin(); it != group.rend(); ++it)
        (*it)();
    replaying_ = Replay::None;
    if (!open_.empty())
        to.push_back(std::exchange(open_, {}));
}
