#pragma once

namespace kit {

// What the Edit menu needs of an undo manager: a responder that owns one answers "undo:" and
// "redo:" with it (Responder::undoManager).
class UndoHistory {
public:
    virtual ~UndoHistory() = default;
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
};

}  // namespace kit
